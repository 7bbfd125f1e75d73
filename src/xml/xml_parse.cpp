#include "xml/internal/xml_parse.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/errors.h"
#include "base/translation.h"
#include "platform/platform.h"
#include "xml/internal/parse_error_text.h"
#include "xml/internal/source_reader.h"
#include "xml/internal/source_store_builder.h"
#include "xml/internal/xml_internal.h"
#include "xml/internal/xml_source_offset.h"
#include "xml/source_file.h"
#include "xml/xml_encoding.h"
#include "xml/xml_parsing.h"

namespace tomil::xml_internal {
namespace {

class NameNumbers;

// What the parse learned beyond libxml2's own error state, and the store it builds; reached
// through the context's _private pointer from the callbacks.
struct ParseState {
  SourceStoreBuilder* store = nullptr;
  NameNumbers* names = nullptr;
  std::string value_buffer;
  std::string cdata;    // the blocks so far of a CDATA section handed over in blocks
  std::string failure;  // what stopped the store's building
  SourceReader* reader = nullptr;
  SourceOffsets offsets;
  const ReadProgress* progress = nullptr;
  const std::atomic<bool>* stop = nullptr;
  bool stopped = false;            // stop was seen set: nothing more is read
  bool conversion_failed = false;  // the declared encoding lacks a byte of the source
  std::uint64_t read = 0;
  std::uint64_t size = 0;  // 0 when it cannot be told
  int depth = 0;
  std::vector<int> open_lines;  // where each open element started
  bool ending = false;          // the source was read to its end
  bool doctype = false;
  // The element nested too deep, and the one with too many attributes, each with its line.
  std::string deep_element;
  std::string crowded_element;
  int read_error = 0;
  int result = XML_ERR_OK;  // of the latest push
  int error_line = 0;
  int error_column = 0;
  std::string error;
};

ParseState& StateOf(void* context) {
  return *static_cast<ParseState*>(static_cast<xmlParserCtxt*>(context)->_private);
}

// Called from inside libxml2, which no exception may cross; a progress display that fails is not
// worth failing the parse for, so it is just told no more.
void TellProgress(ParseState& state, std::uint64_t got) {
  state.read += got;
  if (state.progress == nullptr || got == 0) return;
  try {
    (*state.progress)(state.read, state.size);
  } catch (...) {
    state.progress = nullptr;
  }
}

// The size only serves the progress shown; a file that cannot be measured is still parsed.
std::uint64_t SizeOf(Env& env, const std::string& path) {
  std::uint64_t size = 0;
  return env.SizeOf(path, size) ? size : 0;
}

// A DOCTYPE could declare entities or name outside files; the parse stops at its name.
void RefuseDoctype(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
  StateOf(context).doctype = true;
  xmlStopParser(static_cast<xmlParserCtxt*>(context));
}

// The number of each name the parser reports, by the parser's own interned pointers: a source
// uses a few dozen names millions of times.
class NameNumbers {
 public:
  explicit NameNumbers(SourceStoreBuilder& store) : store_(store) {}

  // A name with a declared prefix is known by its local part; one whose prefix is declared nowhere
  // keeps the prefix as part of its name, as a namespace-unaware reader sees it.
  std::uint32_t Of(const xmlChar* local, const xmlChar* prefix, const xmlChar* uri) {
    const Key key{local, prefix, uri != nullptr};
    const auto found = numbers_.find(key);
    if (found != numbers_.end()) return found->second;
    std::string full(View(local));
    if (prefix != nullptr) full.insert(0, std::string(View(prefix)) + ":");
    const std::string_view base = uri != nullptr ? View(local) : std::string_view(full);
    const std::uint32_t number = store_.InternName(base, full);
    numbers_.emplace(key, number);
    return number;
  }

 private:
  struct Key {
    const xmlChar* local;
    const xmlChar* prefix;
    bool declared;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const noexcept {
      const auto a = reinterpret_cast<std::uintptr_t>(key.local);
      const auto b = reinterpret_cast<std::uintptr_t>(key.prefix);
      return std::hash<std::uintptr_t>()(a * 31 + b + key.declared);
    }
  };
  SourceStoreBuilder& store_;
  std::unordered_map<Key, std::uint32_t, KeyHash> numbers_;
};

// libxml2 hands over an attribute value with its references resolved, except that an ampersand
// arrives as the reference "&#38;" (left for a tree builder to resolve).
std::string_view ResolveAmpersands(std::string_view value, std::string& buffer) {
  if (value.find('&') == value.npos) return value;
  buffer.clear();
  constexpr std::string_view kAmpersand = "&#38;";
  for (std::size_t k = 0; k < value.size();) {
    if (value.substr(k, kAmpersand.size()) == kAmpersand) {
      buffer += '&';
      k += kAmpersand.size();
    } else if (value[k] == '&') {
      throw XmlError(Translate("an attribute value holds an unresolved reference"));
    } else {
      buffer += value[k++];
    }
  }
  return buffer;
}

// A failure inside a callback cannot cross libxml2, which is C: it is kept, in words (running out
// of memory says so), and the parse stopped.
template <typename Build>
void Guarded(void* context, Build build) {
  ParseState& state = StateOf(context);
  try {
    build(*state.store, state);
  } catch (const std::exception& failure) {
    if (state.failure.empty()) state.failure = DescribeFailure(failure);
    xmlStopParser(static_cast<xmlParserCtxt*>(context));
  }
}

// An element that a message names, as the reader finds it in the source.
std::string ElementOnItsLine(void* context, const xmlChar* localname) {
  return Format(Translate("line %1$d: <%2$s>"), xmlSAX2GetLineNumber(context), View(localname));
}

void StartElement(void* context, const xmlChar* localname, const xmlChar* prefix,
                  const xmlChar* uri, int namespaces_count, const xmlChar**, int attributes_count,
                  int, const xmlChar** attributes) {
  ParseState& state = StateOf(context);
  state.open_lines.push_back(static_cast<const xmlParserCtxt*>(context)->input->line);
  if (++state.depth > kMaxNestingDepth) {
    state.deep_element = ElementOnItsLine(context, localname);
    xmlStopParser(static_cast<xmlParserCtxt*>(context));
    return;
  }
  if (attributes_count + namespaces_count > kMaxAttributes) {
    state.crowded_element = ElementOnItsLine(context, localname);
    xmlStopParser(static_cast<xmlParserCtxt*>(context));
    return;
  }
  Guarded(context, [&](SourceStoreBuilder& store, ParseState& parse) {
    store.StartElement(parse.names->Of(localname, prefix, uri));
    // Five pointers an attribute: local name, prefix, namespace, value, end of the value.
    for (int k = 0; k < attributes_count; ++k) {
      const xmlChar** attribute = attributes + 5 * k;
      const std::string_view value(reinterpret_cast<const char*>(attribute[3]),
                                   static_cast<std::size_t>(attribute[4] - attribute[3]));
      store.AddAttribute(parse.names->Of(attribute[0], attribute[1], attribute[2]),
                         ResolveAmpersands(value, parse.value_buffer));
    }
  });
}

void EndElement(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
  --StateOf(context).depth;
  StateOf(context).open_lines.pop_back();
  Guarded(context, [](SourceStoreBuilder& store, ParseState&) { store.EndElement(); });
}

std::string_view Span(const xmlChar* text, int length) {
  return {reinterpret_cast<const char*>(text), static_cast<std::size_t>(length)};
}

// A piece of a text that may stay in the source: where it starts is where the text so far ends,
// or for a text's first piece where the parser's buffer tells; either way the bytes there must be
// the piece's.
std::optional<PiecePlace> PlaceOf(const xmlParserCtxt& parser, const SourceStoreBuilder& store,
                                  const ParseState& state, std::string_view piece) {
  std::optional<std::uint64_t> start = store.PlacedEnd();
  if (!start) start = state.offsets.Of(parser, piece.data());
  if (!start) return std::nullopt;
  const std::optional<std::uint64_t> end = state.reader->MatchFrom(*start, piece);
  if (!end) return std::nullopt;
  return PiecePlace{*start, *end};
}

void Characters(void* context, const xmlChar* text, int length) {
  Guarded(context, [&](SourceStoreBuilder& store, ParseState& parse) {
    const std::string_view piece = Span(text, length);
    if (!store.WantsPlaces()) {
      store.AddCharacters(piece);
      return;
    }
    const auto& parser = *static_cast<const xmlParserCtxt*>(context);
    store.AddCharacters(piece, PlaceOf(parser, store, parse, piece));
  });
}

// The push parser hands over a CDATA section that its buffer does not hold whole in blocks, as
// they come; the section's last block is followed by its end "]]>" (the buffer ends with a NUL).
// The section is one node all the same, as the source has it.
void CDataBlock(void* context, const xmlChar* text, int length) {
  Guarded(context, [&](SourceStoreBuilder& store, ParseState& parse) {
    const std::string_view block = Span(text, length);
    const bool last =
        length == 0 || std::strncmp(reinterpret_cast<const char*>(text) + length, "]]>", 3) == 0;
    if (last && parse.cdata.empty()) {
      store.AddCData(block);
      return;
    }
    parse.cdata.append(block);
    if (!last) return;
    store.AddCData(parse.cdata);
    parse.cdata.clear();
  });
}

void Comment(void* context, const xmlChar* text) {
  Guarded(context, [&](SourceStoreBuilder& store, ParseState&) { store.AddComment(View(text)); });
}

void ProcessingInstruction(void* context, const xmlChar* target, const xmlChar* content) {
  Guarded(context, [&](SourceStoreBuilder& store, ParseState& parse) {
    store.AddProcessingInstruction(parse.names->Of(target, nullptr, nullptr), View(content));
  });
}

// The first error gives the reason. An error raised outside the parser (a byte the declared
// encoding lacks) carries no line; the parser's own error that follows it, where the readable
// text ends, does.
void Record(ParseState& state, const xmlError* error) {
  if (error == nullptr || error->level < XML_ERR_ERROR) return;
  if (state.error_line == 0) {
    state.error_line = error->line;
    state.error_column = error->int2;  // libxml2 keeps the column there
  }
  if (state.error.empty()) state.error = ParseErrorText(*error);
}

// An error as libxml2's pull parser, which read the sources before, told it, with the name it
// points to.
struct PullParserError {
  xmlError error{};
  std::string name;
};

// Where the source that the parser was given ends: from where it stopped, on over the lines after.
void PlaceAtTheEnd(const xmlParserCtxt& parser, xmlError& error) {
  const xmlParserInput* input = parser.input;
  if (input == nullptr || input->cur == nullptr || input->end < input->cur) return;
  error.line = input->line;
  error.int2 = input->col;
  for (const xmlChar* at = input->cur; at < input->end; ++at) {
    if (*at == '\n') {
      ++error.line;
      error.int2 = 1;
    } else {
      ++error.int2;
    }
  }
}

// The push parser tells a source that ends before its element does, or holds none, as "extra
// content at the end of the document" where it stopped, and one that starts with no element as
// "empty"; the pull parser told them as an element not finished and as a document without one,
// which is what they are, and every reader of these errors knows those words. Returns error, or the
// replacement filled in.
const xmlError* AsThePullParserTellsIt(const xmlParserCtxt& parser, const ParseState& state,
                                       const xmlError* error, PullParserError& replacement) {
  if (error == nullptr || error->domain != XML_FROM_PARSER) return error;
  const bool unfinished = state.depth > 0 || !state.store->HasRoot();
  const bool ended = state.ending && error->code == XML_ERR_DOCUMENT_END && unfinished;
  const bool no_element =
      error->code == XML_ERR_DOCUMENT_EMPTY && state.read > 0 && state.depth == 0;
  if (!ended && !no_element) return error;
  replacement.error = *error;
  replacement.error.code = XML_ERR_DOCUMENT_EMPTY;
  if (ended) PlaceAtTheEnd(parser, replacement.error);
  if (state.depth > 0) {
    replacement.name = std::string(View(parser.name));
    replacement.error.code = XML_ERR_TAG_NOT_FINISHED;
    replacement.error.str1 = replacement.name.data();
    replacement.error.int1 = state.open_lines.back();
  }
  return &replacement.error;
}

void RecordError(void* context, xmlError* error) {
  ParseState& state = StateOf(context);
  PullParserError replacement;
  Record(state, AsThePullParserTellsIt(*static_cast<const xmlParserCtxt*>(context), state, error,
                                       replacement));
}

// Errors that libxml2 raises outside the parser context, such as a byte that the declared
// encoding does not define, arrive here while the parse runs.
void RecordGlobalError(void* context, xmlError* error) {
  auto& state = *static_cast<ParseState*>(context);
  if (error != nullptr && error->domain == XML_FROM_I18N && error->code == XML_I18N_CONV_FAILED) {
    state.conversion_failed = true;
  }
  Record(state, error);
}

// Installs RecordGlobalError for one parse; libxml2 prints nothing of its own.
class GlobalErrorScope {
 public:
  explicit GlobalErrorScope(ParseState& state) {
    xmlSetGenericErrorFunc(nullptr, IgnoreGeneric);
    xmlSetStructuredErrorFunc(&state, RecordGlobalError);
  }
  ~GlobalErrorScope() { xmlSetStructuredErrorFunc(nullptr, IgnoreStructured); }
  GlobalErrorScope(const GlobalErrorScope&) = delete;
  GlobalErrorScope& operator=(const GlobalErrorScope&) = delete;

 private:
  static void IgnoreGeneric(void*, const char*, ...) {}
  static void IgnoreStructured(void*, xmlError*) {}
};

// Hands libxml2 the next bytes. A CR that ends them is kept back by libxml2 until it has parsed
// the rest (a LF may follow): its buffer, where the offsets of texts are told from, ends before it
// meanwhile.
void Push(xmlParserCtxt& parser, ParseState& state, const char* bytes, std::size_t count) {
  const std::size_t held = bytes[count - 1] == '\r' ? 1 : 0;
  state.offsets.Read(bytes, count - held);
  state.result = xmlParseChunk(&parser, bytes, static_cast<int>(count), 0);
  state.offsets.Read(bytes + count - held, held);
}

// What libxml2 holds that it has not parsed yet: the end of the latest piece, or a tag, comment,
// processing instruction or CDATA section that it reads only once it is whole.
std::size_t Waiting(const xmlParserCtxt& parser) {
  const xmlParserInput* input = parser.input;
  if (input == nullptr || input->cur == nullptr || input->end <= input->cur) return 0;
  return static_cast<std::size_t>(input->end - input->cur);
}

// The next piece, of up to most bytes: a view into the reader's block or, for a piece larger than
// what is left of a block, gathered into gathered. How many bytes (0 at the end), or -1 with errno
// set.
long NextPiece(SourceReader& reader, std::size_t most, std::string& gathered, const char*& bytes) {
  const long got = reader.Next(most, bytes);
  if (got <= 0 || static_cast<std::size_t>(got) >= most / 2) return got;
  gathered.assign(bytes, static_cast<std::size_t>(got));
  while (gathered.size() < most / 2) {
    const char* more = nullptr;
    const long next = reader.Next(most - gathered.size(), more);
    if (next < 0) return next;
    if (next == 0) break;
    gathered.append(more, static_cast<std::size_t>(next));
  }
  bytes = gathered.data();
  return static_cast<long>(gathered.size());
}

// Pushes the source to libxml2 piece by piece: its push parser takes in a start or end tag, a
// comment or a processing instruction only once the whole of it is in its buffer, so no name or
// value is ever read across the buffer's end. (Its pull parser, fed by a read callback, took a
// character that began right after the buffer's end for one of a single byte.) With every piece
// that holds a '>', libxml2 looks back over all it holds for the last tag: while it waits for the
// end of something long, the pieces grow with what waits, so that it looks back a few times, not
// once a piece (a value of megabytes of '>' took quadratic time). Stops at the first piece that
// cannot be had, once stop is set, and once libxml2 stopped or met a fatal error.
void Feed(xmlParserCtxt& parser, ParseState& state, std::size_t most) {
  std::string gathered;
  for (;;) {
    if (state.stop != nullptr && *state.stop) {
      state.stopped = true;
      return;
    }
    const char* bytes = nullptr;
    long got = 0;
    try {
      const std::size_t waiting = Waiting(parser);
      got = waiting > most ? NextPiece(*state.reader, 2 * waiting, gathered, bytes)
                           : state.reader->Next(most, bytes);
    } catch (const std::exception& failure) {
      if (state.failure.empty()) state.failure = DescribeFailure(failure);
      return;
    }
    if (got < 0) {
      state.read_error = errno;
      return;
    }
    if (got == 0) {
      state.ending = true;
      state.result = xmlParseChunk(&parser, nullptr, 0, 1);
      return;
    }
    TellProgress(state, static_cast<std::uint64_t>(got));
    Push(parser, state, bytes, static_cast<std::size_t>(got));
    if (state.result != XML_ERR_OK || state.conversion_failed) return;
  }
}

// libxml2 tells a byte that the declared encoding lacks without a place: it is the place of that
// byte, where the readable text ends.
void PlaceFailedConversion(const xmlParserCtxt& parser, ParseState& state) {
  const std::optional<std::uint64_t> end = state.offsets.ConvertedEnd();
  if (const auto place = end ? state.reader->PlaceOf(*end) : std::nullopt) {
    state.error_line = place->line;
    state.error_column = place->column;
  } else if (parser.input != nullptr) {
    state.error_line = parser.input->line;
  }
}

// Only the callbacks below build anything: the document is the store, not a libxml2 tree.
xmlSAXHandler StoreBuildingHandler() {
  xmlSAXHandler handler{};
  xmlSAXVersion(&handler, 2);
  handler.internalSubset = RefuseDoctype;
  handler.externalSubset = nullptr;
  handler.startDocument = nullptr;
  handler.endDocument = nullptr;
  handler.startElementNs = StartElement;
  handler.endElementNs = EndElement;
  handler.characters = Characters;
  // The same function for both, so that libxml2 never judges white space on its own.
  handler.ignorableWhitespace = Characters;
  handler.cdataBlock = CDataBlock;
  handler.comment = Comment;
  handler.processingInstruction = ProcessingInstruction;
  handler.reference = nullptr;
  handler.serror = RecordError;
  handler.error = nullptr;
  handler.warning = nullptr;
  handler.fatalError = nullptr;
  return handler;
}

[[noreturn]] void Refuse(const std::string& path, const std::string& reason) {
  throw XmlError(Format(Translate("cannot read %1$s: %2$s"), path, reason));
}

void CheckOutcome(const std::string& path, const xmlParserCtxt& parser, const ParseState& state,
                  bool has_root) {
  if (state.stopped) throw Interrupted();
  if (state.doctype) Refuse(path, Translate("it holds a DOCTYPE, which is not accepted"));
  if (!state.deep_element.empty()) {
    Refuse(path, Format(Translate("%1$s is nested deeper than %2$d levels"), state.deep_element,
                        kMaxNestingDepth));
  }
  if (!state.crowded_element.empty()) {
    Refuse(path, Format(Translate("%1$s has more than %2$d attributes and namespace declarations"),
                        state.crowded_element, kMaxAttributes));
  }
  if (!state.failure.empty()) Refuse(path, state.failure);
  if (state.read_error != 0) Refuse(path, platform::ErrorText(state.read_error));
  if (!state.error.empty()) {
    Refuse(path, PlacedParseError(state.error_line, state.error_column, state.error));
  }
  if (!parser.wellFormed || parser.errNo != XML_ERR_OK || state.result != XML_ERR_OK || !has_root) {
    Refuse(path, Translate("it is not a well-formed XML document"));
  }
}

}  // namespace

std::shared_ptr<const SourceStore> ParseFile(const std::string& path, const ReadProgress& progress,
                                             const ElementEnded& element_ended,
                                             const std::atomic<bool>* stop, Env& env,
                                             std::size_t most_pushed) {
  ParseState state;
  state.stop = stop;
  const std::shared_ptr<const SourceFile> source = SourceFile::Open(env, path);
  SourceReader reader(*source);
  state.reader = &reader;
  if (progress) {
    state.progress = &progress;
    state.size = SizeOf(env, path);
  }
  SourceStoreBuilder store(element_ended, source);
  NameNumbers names(store);
  state.store = &store;
  state.names = &names;

  UseCodePageTables();
  GlobalErrorScope errors(state);
  xmlSAXHandler handler = StoreBuildingHandler();
  xmlParserCtxt* parser = xmlCreatePushParserCtxt(&handler, nullptr, nullptr, 0, nullptr);
  if (parser == nullptr) Refuse(path, Translate("the parser could not be started"));
  std::unique_ptr<xmlParserCtxt, void (*)(xmlParserCtxt*)> owner(parser, xmlFreeParserCtxt);
  parser->_private = &state;
  state.offsets.Follow(*parser);
  const ListenToWindows1251 listening(state.offsets);
  // HUGE admits pictures of hundreds of megabytes in one text; the limits it lifts are ours to
  // keep: entities cannot exist without a DOCTYPE, and the depth is counted above. Not NOBLANKS:
  // it judges each chunk of character data on its own, and with CRLF line ends drops the blanks
  // that open a text; the store drops the texts that are white space as a whole itself.
  xmlCtxtUseOptions(parser, XML_PARSE_HUGE | XML_PARSE_NONET);

  Feed(*parser, state, most_pushed);
  if (state.conversion_failed && state.error_line == 0) PlaceFailedConversion(*parser, state);
  CheckOutcome(path, *parser, state, store.HasRoot());
  return store.Finish();
}

}  // namespace tomil::xml_internal

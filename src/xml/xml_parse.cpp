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
  std::string failure;  // what stopped the store's building
  SourceReader* reader = nullptr;
  SourceOffsets offsets;
  const ReadProgress* progress = nullptr;
  const std::atomic<bool>* stop = nullptr;
  bool stopped = false;  // stop was seen set: nothing more is read
  std::uint64_t read = 0;
  std::uint64_t size = 0;  // 0 when it cannot be told
  int depth = 0;
  bool doctype = false;
  // The element nested too deep, and the one with too many attributes, each with its line.
  std::string deep_element;
  std::string crowded_element;
  int read_error = 0;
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

// A stop ends the reading: libxml2 reads nothing more after a failed read, and the next callback
// stops the parser. (Not from here: stopping frees the input buffer that is being filled.)
int ReadSource(void* context, char* buffer, int size) {
  auto* state = static_cast<ParseState*>(context);
  if (state->stop != nullptr && *state->stop) {
    state->stopped = true;
    return -1;
  }
  long got = 0;
  try {
    got = state->reader->Read(buffer, static_cast<std::size_t>(size));
  } catch (const std::exception& failure) {
    // No exception may cross libxml2; the block that could not be had says why.
    if (state->failure.empty()) state->failure = DescribeFailure(failure);
    return -1;
  }
  if (got < 0) {
    state->read_error = errno;
    return -1;
  }
  state->offsets.Read(buffer, static_cast<std::size_t>(got));
  TellProgress(*state, static_cast<std::uint64_t>(got));
  return static_cast<int>(got);
}

int CloseSource(void*) { return 0; }  // the file belongs to the store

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
// of memory says so), and the parse stopped. After a stop nothing more is built.
template <typename Build>
void Guarded(void* context, Build build) {
  ParseState& state = StateOf(context);
  if (state.stopped) {
    xmlStopParser(static_cast<xmlParserCtxt*>(context));
    return;
  }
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

void CDataBlock(void* context, const xmlChar* text, int length) {
  Guarded(context,
          [&](SourceStoreBuilder& store, ParseState&) { store.AddCData(Span(text, length)); });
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

void RecordError(void* context, xmlError* error) { Record(StateOf(context), error); }

// Errors that libxml2 raises outside the parser context, such as a byte that the declared
// encoding does not define, arrive here while the parse runs.
void RecordGlobalError(void* state, xmlError* error) {
  Record(*static_cast<ParseState*>(state), error);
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
  if (!parser.wellFormed || parser.errNo != XML_ERR_OK || !has_root) {
    Refuse(path, Translate("it is not a well-formed XML document"));
  }
}

}  // namespace

std::shared_ptr<const SourceStore> ParseFile(const std::string& path, const ReadProgress& progress,
                                             const ElementEnded& element_ended,
                                             const std::atomic<bool>* stop, Env& env) {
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
  xmlParserCtxt* parser = xmlCreateIOParserCtxt(&handler, nullptr, ReadSource, CloseSource, &state,
                                                XML_CHAR_ENCODING_NONE);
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

  xmlParseDocument(parser);
  CheckOutcome(path, *parser, state, store.HasRoot());
  return store.Finish();
}

}  // namespace tomil::xml_internal

#include "support/xml_parse.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "support/errors.h"
#include "support/platform.h"
#include "support/utf8_path.h"
#include "support/xml_document.h"
#include "support/xml_encoding.h"
#include "support/xml_internal.h"

namespace tomil::xml_internal {
namespace {

// What the parse learned beyond libxml2's own error state; reached through the context's
// _private pointer from the callbacks.
struct ParseState {
  int fd = -1;
  const ReadProgress* progress = nullptr;
  std::uint64_t read = 0;
  std::uint64_t size = 0;  // 0 when it cannot be told
  int depth = 0;
  bool doctype = false;
  bool too_deep = false;
  std::string crowded_element;  // the element with too many attributes, with its line
  int read_error = 0;
  int error_line = 0;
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
std::uint64_t SizeOf(const std::string& path) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(PathFromUtf8(path), error);
  return error ? 0 : static_cast<std::uint64_t>(size);
}

int ReadSource(void* context, char* buffer, int size) {
  auto* state = static_cast<ParseState*>(context);
  for (;;) {
    const long got = platform::Read(state->fd, buffer, static_cast<std::size_t>(size));
    if (got >= 0) {
      TellProgress(*state, static_cast<std::uint64_t>(got));
      return static_cast<int>(got);
    }
    if (errno != EINTR) {
      state->read_error = errno;
      return -1;
    }
  }
}

int CloseSource(void*) { return 0; }  // the descriptor belongs to ParseFile

// A DOCTYPE could declare entities or name outside files; the parse stops at its name.
void RefuseDoctype(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
  StateOf(context).doctype = true;
  xmlStopParser(static_cast<xmlParserCtxt*>(context));
}

void StartElement(void* context, const xmlChar* localname, const xmlChar* prefix,
                  const xmlChar* uri, int namespaces_count, const xmlChar** namespaces,
                  int attributes_count, int defaulted_count, const xmlChar** attributes) {
  ParseState& state = StateOf(context);
  if (++state.depth > kMaxNestingDepth) {
    state.too_deep = true;
    xmlStopParser(static_cast<xmlParserCtxt*>(context));
    return;
  }
  // Checked before libxml2 builds the element, which is where the cost would be paid.
  if (attributes_count + namespaces_count > kMaxAttributes) {
    state.crowded_element = "line " + std::to_string(xmlSAX2GetLineNumber(context)) + ": <" +
                            std::string(reinterpret_cast<const char*>(localname)) + ">";
    xmlStopParser(static_cast<xmlParserCtxt*>(context));
    return;
  }
  xmlSAX2StartElementNs(context, localname, prefix, uri, namespaces_count, namespaces,
                        attributes_count, defaulted_count, attributes);
}

bool IsWhiteSpaceOnly(const xmlNode* node) {
  if (node->type != XML_TEXT_NODE) return false;
  for (const xmlChar* c = node->content; c != nullptr && *c != 0; ++c) {
    if (*c != ' ' && *c != '\t' && *c != '\r' && *c != '\n') return false;
  }
  return true;
}

// The element's children are complete when it ends: the place to drop its white-space texts
// while they are still in cache.
void DropWhiteSpaceChildren(xmlNode* element) {
  for (xmlNode* child = element->children; child != nullptr;) {
    xmlNode* next = child->next;
    if (IsWhiteSpaceOnly(child)) {
      xmlUnlinkNode(child);
      xmlFreeNode(child);
    }
    child = next;
  }
}

// The parser grows a long text by doubling its buffer, so a picture's Base64 text can hold up to
// twice its length; once the element has ended the text is final and the slack is given back.
void ReleaseTextSlack(xmlNode* element) {
  constexpr std::size_t kWorthShrinking = 4096;
  for (xmlNode* child = element->children; child != nullptr; child = child->next) {
    xmlChar* content = child->content;
    if (child->type != XML_TEXT_NODE || content == nullptr ||
        content == reinterpret_cast<xmlChar*>(&child->properties) ||
        (element->doc != nullptr && xmlDictOwns(element->doc->dict, content))) {
      continue;
    }
    std::size_t length = std::strlen(reinterpret_cast<const char*>(content));
    if (length < kWorthShrinking) continue;
    if (auto* shrunk = static_cast<xmlChar*>(xmlRealloc(content, length + 1)))
      child->content = shrunk;
  }
}

void EndElement(void* context, const xmlChar* localname, const xmlChar* prefix,
                const xmlChar* uri) {
  auto* parser = static_cast<xmlParserCtxt*>(context);
  --StateOf(context).depth;
  xmlNode* element = parser->node;
  xmlSAX2EndElementNs(context, localname, prefix, uri);
  // After the end the parser appends nothing more to the element's texts.
  if (element != nullptr) {
    DropWhiteSpaceChildren(element);
    ReleaseTextSlack(element);
  }
}

// The first error gives the reason. An error raised outside the parser (a byte the declared
// encoding lacks) carries no line; the parser's own error that follows it, where the readable
// text ends, does.
void Record(ParseState& state, const xmlError* error) {
  if (error == nullptr || error->level < XML_ERR_ERROR) return;
  if (state.error_line == 0) state.error_line = error->line;
  if (!state.error.empty()) return;
  state.error = error->message != nullptr ? error->message : "unknown error";
  while (!state.error.empty() && (state.error.back() == '\n' || state.error.back() == ' ')) {
    state.error.pop_back();
  }
  // Some messages go on to a second line ("...encoding !\nBytes: 0xFF..."); the report is one.
  std::replace(state.error.begin(), state.error.end(), '\n', ' ');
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

// Every CDATA section is a node of its own, as the source has it; libxml2 would append a section to
// one right before it.
void CDataBlock(void* context, const xmlChar* value, int length) {
  auto* parser = static_cast<xmlParserCtxt*>(context);
  if (parser->node == nullptr) return;
  xmlNode* section = xmlNewCDataBlock(parser->myDoc, value, length);
  if (section != nullptr && xmlAddChild(parser->node, section) == nullptr) xmlFreeNode(section);
}

xmlSAXHandler GuardedHandler() {
  xmlSAXHandler handler{};
  xmlSAXVersion(&handler, 2);
  handler.internalSubset = RefuseDoctype;
  handler.externalSubset = nullptr;
  handler.startElementNs = StartElement;
  handler.endElementNs = EndElement;
  handler.cdataBlock = CDataBlock;
  handler.serror = RecordError;
  handler.error = nullptr;
  handler.warning = nullptr;
  handler.fatalError = nullptr;
  return handler;
}

[[noreturn]] void Refuse(const std::string& path, const std::string& reason) {
  throw XmlError("cannot read " + path + ": " + reason);
}

void CheckOutcome(const std::string& path, const xmlParserCtxt& parser, const ParseState& state,
                  const xmlDoc* document) {
  if (state.doctype) Refuse(path, "it holds a DOCTYPE, which is not accepted");
  if (state.too_deep) {
    Refuse(path, "elements are nested deeper than " + std::to_string(kMaxNestingDepth) + " levels");
  }
  if (!state.crowded_element.empty()) {
    Refuse(path, state.crowded_element + " has more than " + std::to_string(kMaxAttributes) +
                     " attributes and namespace declarations");
  }
  if (state.read_error != 0) Refuse(path, std::strerror(state.read_error));
  if (!state.error.empty()) {
    Refuse(path, "line " + std::to_string(state.error_line) + ": " + state.error);
  }
  if (!parser.wellFormed || parser.errNo != XML_ERR_OK || document == nullptr) {
    Refuse(path, "it is not a well-formed XML document");
  }
}

}  // namespace

xmlDoc* ParseFile(const std::string& path, const ReadProgress& progress) {
  ParseState state;
  state.fd = platform::OpenForReading(path);
  if (state.fd < 0) Refuse(path, std::strerror(errno));
  if (progress) {
    state.progress = &progress;
    state.size = SizeOf(path);
  }
  std::unique_ptr<int, void (*)(int*)> close_fd(&state.fd, [](int* fd) { platform::Close(*fd); });

  UseWindows1251Table();
  GlobalErrorScope errors(state);
  xmlSAXHandler handler = GuardedHandler();
  xmlParserCtxt* parser = xmlCreateIOParserCtxt(&handler, nullptr, ReadSource, CloseSource, &state,
                                                XML_CHAR_ENCODING_NONE);
  if (parser == nullptr) Refuse(path, "the parser could not be started");
  std::unique_ptr<xmlParserCtxt, void (*)(xmlParserCtxt*)> owner(parser, xmlFreeParserCtxt);
  parser->_private = &state;
  // HUGE admits pictures of hundreds of megabytes in one text; the limits it lifts are ours to
  // keep: entities cannot exist without a DOCTYPE, and the depth is counted above. COMPACT keeps
  // short texts inside their nodes, which saves an allocation for most texts of a family tree;
  // such a text must never be changed in place, and the conversion never changes source texts.
  // Not NOBLANKS: it judges each chunk of character data on its own, and with CRLF line ends drops
  // the blanks that open a text; texts of white space as a whole are dropped when their element
  // ends instead.
  xmlCtxtUseOptions(parser, XML_PARSE_HUGE | XML_PARSE_NONET | XML_PARSE_COMPACT);

  xmlParseDocument(parser);
  std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> document(parser->myDoc, xmlFreeDoc);
  parser->myDoc = nullptr;
  CheckOutcome(path, *parser, state, document.get());
  return document.release();
}

}  // namespace tomil::xml_internal

#include "support/xml_writer.h"

#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <array>
#include <cstring>
#include <memory>
#include <string_view>

#include "support/errors.h"
#include "support/windows1251.h"
#include "support/xml_encoding.h"
#include "support/xml_internal.h"

namespace tomil::xml_internal {
namespace {

constexpr std::string_view kEncoding = "windows-1251";

// What libxml2 escapes: in text <, >, & and the carriage return; in attribute values also the
// quote and the other blanks that a reader would normalise; names, comments and processing
// instructions not at all. Characters the code page lacks become references everywhere.
enum class Escape { Text, Attribute, None };

using PlainBytes = std::array<bool, 256>;

constexpr PlainBytes MakePlain(std::string_view escaped) {
  PlainBytes plain{};
  for (int byte = 0; byte < 0x80; ++byte) plain[byte] = escaped.find(char(byte)) == escaped.npos;
  return plain;
}

constexpr PlainBytes kPlainText = MakePlain("<>&\r");
constexpr PlainBytes kPlainAttribute = MakePlain("<>&\"\n\r\t");
constexpr PlainBytes kPlainName = MakePlain("");

const PlainBytes& PlainFor(Escape escape) {
  switch (escape) {
    case Escape::Text:
      return kPlainText;
    case Escape::Attribute:
      return kPlainAttribute;
    default:
      return kPlainName;
  }
}

std::string_view EscapeOf(unsigned char byte) {
  switch (byte) {
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    case '&':
      return "&amp;";
    case '"':
      return "&quot;";
    case '\n':
      return "&#10;";
    case '\r':
      return "&#13;";
    default:
      return "&#9;";  // the tab, the only other byte that is ever escaped
  }
}

// One well-formed UTF-8 character at the start of text: its code point and length, or a length of
// 0 for anything else (libxml2 has rules of its own for broken text, so it writes that itself).
struct Utf8Character {
  char32_t code = 0;
  std::size_t size = 0;
};

Utf8Character DecodeUtf8(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  Utf8Character character;
  if (lead < 0xC2 || lead > 0xF4) return {};
  character.size = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  if (text.size() < character.size) return {};
  character.code = lead & (0x7F >> character.size);
  for (std::size_t k = 1; k < character.size; ++k) {
    const auto next = static_cast<unsigned char>(text[k]);
    if ((next & 0xC0) != 0x80) return {};
    character.code = (character.code << 6) | (next & 0x3F);
  }
  const char32_t least = character.size == 2 ? 0x80 : character.size == 3 ? 0x800 : 0x10000;
  const bool surrogate = character.code >= 0xD800 && character.code <= 0xDFFF;
  if (character.code < least || surrogate || character.code > 0x10FFFF) return {};
  return character;
}

// Writes through a pointer into out, which it keeps larger than what it has written (the caller
// cuts it to Size() at the end): std::string's own appends cost more than the short names and
// values of these documents.
class Writer {
 public:
  explicit Writer(std::string& out) : out_(out), size_(out.size()), table_(Windows1251()) {}

  std::size_t Size() const { return size_; }

  bool Node(const xmlNode* node) {
    switch (node->type) {
      case XML_ELEMENT_NODE:
        return Element(node);
      case XML_TEXT_NODE:
        if (node->name == xmlStringTextNoenc) return false;
        return node->content == nullptr || Chars(View(node->content), Escape::Text);
      case XML_COMMENT_NODE:
        if (node->content == nullptr) return true;
        Put("<!--");
        if (!Chars(View(node->content), Escape::None)) return false;
        Put("-->");
        return true;
      case XML_PI_NODE:
        return ProcessingInstruction(node);
      default:
        return false;
    }
  }

  bool Declaration(const xmlDoc* document) {
    const std::string_view version =
        document->version != nullptr ? View(document->version) : std::string_view("1.0");
    if (!IsPlainAscii(version)) return false;  // libxml2 picks its quotes for those
    Put("<?xml version=\"");
    Put(version);
    Put("\" encoding=\"");
    Put(kEncoding);
    Put("\"");
    if (document->standalone == 0) Put(" standalone=\"no\"");
    if (document->standalone == 1) Put(" standalone=\"yes\"");
    Put("?>\n");
    return true;
  }

  void Newline() { Put("\n"); }

 private:
  static bool IsPlainAscii(std::string_view text) {
    for (char c : text) {
      if (static_cast<unsigned char>(c) >= 0x80 || c == '"') return false;
    }
    return true;
  }

  bool Element(const xmlNode* element) {
    if (element->ns != nullptr || element->nsDef != nullptr) return false;
    Put("<");
    if (!Chars(View(element->name), Escape::None)) return false;
    for (const xmlAttr* attribute = element->properties; attribute != nullptr;
         attribute = attribute->next) {
      if (!Attribute(attribute)) return false;
    }
    if (element->children == nullptr) {
      Put("/>");
      return true;
    }
    Put(">");
    for (const xmlNode* child = element->children; child != nullptr; child = child->next) {
      if (!Node(child)) return false;
    }
    Put("</");
    Chars(View(element->name), Escape::None);  // written once already: cannot fail now
    Put(">");
    return true;
  }

  bool Attribute(const xmlAttr* attribute) {
    if (attribute->ns != nullptr) return false;
    Put(" ");
    if (!Chars(View(attribute->name), Escape::None)) return false;
    Put("=\"");
    for (const xmlNode* part = attribute->children; part != nullptr; part = part->next) {
      if (part->type != XML_TEXT_NODE) return false;
      if (part->content != nullptr && !Chars(View(part->content), Escape::Attribute)) return false;
    }
    Put("\"");
    return true;
  }

  bool ProcessingInstruction(const xmlNode* instruction) {
    Put("<?");
    if (!Chars(View(instruction->name), Escape::None)) return false;
    if (instruction->content != nullptr) {
      Put(" ");
      if (!Chars(View(instruction->content), Escape::None)) return false;
    }
    Put("?>");
    return true;
  }

  // Escapes and encodes UTF-8 text into windows-1251; false at text that is not well-formed.
  bool Chars(std::string_view text, Escape escape) {
    const PlainBytes& plain = PlainFor(escape);
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = in + text.size();
    // Each byte as it is and each character as one byte need no more room than the text; only a
    // reference asks for more, and makes room for itself and the rest.
    char* o = Room(text.size());
    while (in < end) {
      if (plain[*in]) {
        *o++ = static_cast<char>(*in++);
        continue;
      }
      if (*in >= 0xC2 && *in < 0xE0 && in + 1 < end && (in[1] & 0xC0) == 0x80) {
        const std::uint8_t byte = table_.bytes[((*in & 0x1Fu) << 6) | (in[1] & 0x3Fu)];
        if (byte != 0) {
          *o++ = static_cast<char>(byte);
          in += 2;
          continue;
        }
      }
      Utf8Character character{*in, 1};
      if (*in >= 0x80) {
        character = DecodeUtf8(std::string_view(reinterpret_cast<const char*>(in),
                                                static_cast<std::size_t>(end - in)));
        if (character.size == 0) return false;
      }
      in += character.size;
      size_ = static_cast<std::size_t>(o - out_.data());
      WriteCharacter(character.code);
      o = Room(static_cast<std::size_t>(end - in));
    }
    size_ = static_cast<std::size_t>(o - out_.data());
    return true;
  }

  // A character the loop above leaves: an ASCII byte that is escaped, a character of the code page
  // longer than two bytes in UTF-8 (one byte), or one the code page lacks (&#N; with the code point
  // in decimal, as libxml2 writes it).
  void WriteCharacter(char32_t code) {
    if (code < 0x80) {
      Put(EscapeOf(static_cast<unsigned char>(code)));
      return;
    }
    const std::uint8_t byte = code < table_.bytes.size() ? table_.bytes[code] : 0;
    if (byte != 0) {
      Put(std::string_view(reinterpret_cast<const char*>(&byte), 1));
      return;
    }
    Put("&#");
    Put(std::to_string(static_cast<std::uint32_t>(code)));
    Put(";");
  }

  // At least n bytes of room after what is written; returns where the next byte goes. Only the room
  // asked for (and a little slack) is added, since out is cut back after every write and a writer
  // streaming many nodes into one string would otherwise clear its whole length again each time;
  // the string's capacity still grows geometrically.
  char* Room(std::size_t n) {
    if (out_.size() - size_ < n) out_.resize(size_ + n + kSlack);
    return out_.data() + size_;
  }

  void Put(std::string_view bytes) {
    std::memcpy(Room(bytes.size()), bytes.data(), bytes.size());
    size_ += bytes.size();
  }

  static constexpr std::size_t kSlack = 1024;

  std::string& out_;
  std::size_t size_;
  const Windows1251Table& table_;
};

bool DeclaresWindows1251(const xmlDoc* document) {
  return document != nullptr && View(document->encoding) == kEncoding;
}

// Runs one write; on false the output is cut back to where it was.
template <typename Write>
bool WriteOrRestore(std::string& out, Write write) {
  const std::size_t before = out.size();
  Writer writer(out);
  const bool written = write(writer);
  out.resize(written ? writer.Size() : before);
  return written;
}

}  // namespace

bool WriteWindows1251Document(const xmlDoc* document, std::string& out) {
  if (!DeclaresWindows1251(document)) return false;
  return WriteOrRestore(out, [document](Writer& writer) {
    if (!writer.Declaration(document)) return false;
    for (const xmlNode* child = document->children; child != nullptr; child = child->next) {
      if (!writer.Node(child)) return false;
      writer.Newline();
    }
    return true;
  });
}

bool WriteWindows1251Node(const xmlNode* node, std::string& out) {
  if (!DeclaresWindows1251(node->doc)) return false;
  return WriteOrRestore(out, [node](Writer& writer) { return writer.Node(node); });
}

std::string SaveWithLibxml2(xmlDoc* document) {
  UseWindows1251Table();
  const char* encoding =
      document->encoding != nullptr ? reinterpret_cast<const char*>(document->encoding) : "UTF-8";
  std::unique_ptr<xmlBuffer, void (*)(xmlBuffer*)> buffer(xmlBufferCreate(), xmlBufferFree);
  xmlSaveCtxt* save = xmlSaveToBuffer(buffer.get(), encoding, XML_SAVE_AS_XML);
  if (save == nullptr) throw XmlError(std::string("no converter for ") + encoding);
  xmlSaveDoc(save, document);
  if (xmlSaveClose(save) < 0)
    throw XmlError(std::string("cannot serialise the document in ") + encoding);
  return std::string(reinterpret_cast<const char*>(xmlBufferContent(buffer.get())),
                     static_cast<std::size_t>(xmlBufferLength(buffer.get())));
}

}  // namespace tomil::xml_internal

#include "xml/internal/parse_error_text.h"

#include <algorithm>
#include <string_view>

#include "base/translation.h"

namespace tomil::xml_internal {
namespace {

std::string_view TextOf(const char* text) { return text != nullptr ? text : std::string_view(); }

// libxml2's text on one line: some of its messages go on to a second ("...encoding !\nBytes:").
std::string OneLine(std::string_view text) {
  std::string line(text);
  std::replace(line.begin(), line.end(), '\n', ' ');
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

// The bytes libxml2 quotes where a decoding failed, "0xFF 0xFE 0x3C 0x2F": the first that could not
// be read and those after it.
std::string QuotedBytes(std::string_view quoted) {
  if (quoted.starts_with("Bytes: ")) quoted.remove_prefix(7);
  return OneLine(quoted);
}

std::string CodePoint(int value) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  std::string digits;
  for (unsigned rest = static_cast<unsigned>(value); rest != 0 || digits.size() < 4; rest >>= 4) {
    digits.insert(digits.begin(), kDigits[rest & 0xF]);
  }
  return "U+" + digits;
}

// A character the parser read that XML does not allow; or, where libxml2 quotes bytes, input that
// is not UTF-8, which a document without a declared encoding is read as.
std::string InvalidCharacter(const xmlError& error) {
  if (TextOf(error.str1).starts_with("Bytes: ")) {
    return Format(Translate("bytes that are not valid UTF-8, from %s on"),
                  QuotedBytes(TextOf(error.str1)));
  }
  return Format(Translate("the character %s, which XML does not allow"), CodePoint(error.int1));
}

// Markup that breaks the rules of XML where a person sees no more in libxml2's words than that.
bool IsMalformedMarkup(int code) {
  switch (code) {
    case XML_ERR_LT_IN_ATTRIBUTE:
    case XML_ERR_ATTRIBUTE_NOT_STARTED:
    case XML_ERR_ATTRIBUTE_WITHOUT_VALUE:
    case XML_ERR_SPACE_REQUIRED:
    case XML_ERR_NAME_REQUIRED:
    case XML_ERR_LT_REQUIRED:
    case XML_ERR_GT_REQUIRED:
    case XML_ERR_LTSLASH_REQUIRED:
    case XML_ERR_EQUAL_REQUIRED:
    case XML_ERR_NOT_WELL_BALANCED:
    case XML_ERR_EXTRA_CONTENT:
    case XML_ERR_MISPLACED_CDATA_END:
    case XML_ERR_RESERVED_XML_NAME:
      return true;
    default:
      return false;
  }
}

// The parser's own errors that people meet; empty for the rest.
std::string ParserErrorText(const xmlError& error) {
  switch (error.code) {
    case XML_ERR_UNSUPPORTED_ENCODING:
    case XML_ERR_UNKNOWN_ENCODING:
      return Format(Translate("its encoding %s is not supported"), TextOf(error.str1));
    case XML_ERR_INVALID_CHAR:
      return InvalidCharacter(error);
    case XML_ERR_TAG_NOT_FINISHED:
      return Format(Translate("the document ends before the element <%1$s> of line %2$d is closed"),
                    TextOf(error.str1), error.int1);
    case XML_ERR_TAG_NAME_MISMATCH:
      return Format(Translate("the element <%1$s> of line %2$d is closed by </%3$s>"),
                    TextOf(error.str1), error.int1, TextOf(error.str2));
    case XML_ERR_ATTRIBUTE_NOT_FINISHED:
      return Translate("an attribute's value is not closed");
    case XML_ERR_COMMENT_NOT_FINISHED:
      return Translate("a comment is not closed");
    case XML_ERR_CDATA_NOT_FINISHED:
      return Translate("a CDATA section is not closed");
    case XML_ERR_DOCUMENT_EMPTY:
      return Translate("the document holds no element");
    case XML_ERR_DOCUMENT_END:
      return Translate("more follows the end of the document's root element");
    case XML_ERR_ATTRIBUTE_REDEFINED:
      return Format(Translate("the attribute %s is given twice"), TextOf(error.str1));
    case XML_ERR_UNDECLARED_ENTITY:
      return Format(Translate("the entity &%s; is not defined"), TextOf(error.str1));
    case XML_ERR_ENTITYREF_SEMICOL_MISSING:
    case XML_ERR_ENTITYREF_NO_NAME:
      return Translate("an & that starts no entity reference (an & in text is written &amp;)");
    default:
      return IsMalformedMarkup(error.code) ? Translate("the XML is not well-formed here")
                                           : std::string();
  }
}

}  // namespace

std::string ParseErrorText(const xmlError& error) {
  // A byte that the declared encoding does not define, found while the encoding's table or iconv
  // converted the source, outside the parser.
  if (error.domain == XML_FROM_I18N && error.code == XML_I18N_CONV_FAILED) {
    return Format(Translate("bytes that its declared encoding does not define, from %s on"),
                  QuotedBytes(TextOf(error.str1)));
  }
  if (error.domain == XML_FROM_PARSER) {
    std::string ours = ParserErrorText(error);
    if (!ours.empty()) return ours;
  }
  if (error.message == nullptr) return Translate("unknown error");
  return OneLine(error.message);
}

std::string PlacedParseError(int line, int column, const std::string& reason) {
  if (line == 0) return reason;
  if (column == 0) return Format(Translate("line %1$d: %2$s"), line, reason);
  return Format(Translate("line %1$d, column %2$d: %3$s"), line, column, reason);
}

}  // namespace tomil::xml_internal

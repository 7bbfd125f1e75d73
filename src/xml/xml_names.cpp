#include "xml/internal/xml_names.h"

#include <libxml/tree.h>

#include <string>

#include "base/errors.h"
#include "base/translation.h"
#include "text/windows1251.h"

namespace tomil::xml_internal {
namespace {

constexpr bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool IsAsciiNameChar(char c) {
  return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
}

// Nearly every name the conversion writes is a plain ASCII word, an XML name by any rule and
// within the code page; checking those here spares libxml2's check, which is made for any name.
bool IsPlainAsciiName(std::string_view name) {
  if (name.empty() || !(IsAsciiLetter(name[0]) || name[0] == '_')) return false;
  for (char c : name) {
    if (!IsAsciiNameChar(c)) return false;
  }
  return true;
}

}  // namespace

bool CheckWritableName(std::string_view name) {
  if (IsPlainAsciiName(name)) return true;
  const std::string owned(name);
  if (xmlValidateName(reinterpret_cast<const xmlChar*>(owned.c_str()), 0) != 0) {
    throw XmlError(
        Format(Translate("the name \"%s\" cannot be written: it is not an XML name"), owned));
  }
  if (!FitsWindows1251(name)) {
    throw XmlError(Format(Translate("the name \"%s\" cannot be written in windows-1251: it holds a "
                                    "character that the code page lacks"),
                          owned));
  }
  return false;
}

}  // namespace tomil::xml_internal

#pragma once

// Helpers shared by the files of the XML layer; nothing outside the XML layer includes this.

#include <libxml/tree.h>

#include <cstring>
#include <string>
#include <string_view>

#include "xml/internal/xml_names.h"

namespace tomil::xml_internal {

inline std::string_view View(const xmlChar* text) {
  return text == nullptr ? std::string_view()
                         : std::string_view(reinterpret_cast<const char*>(text));
}

inline const xmlChar* Chars(const std::string& text) {
  return reinterpret_cast<const xmlChar*>(text.c_str());
}

// Text and CDATA are the nodes whose value is character data of an element.
inline bool IsCharacterData(const xmlNode* node) {
  return node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE;
}

// A name as written in the source: "prefix:local" or "local".
inline std::string FullName(const xmlNode* node) {
  std::string name(View(node->name));
  if (node->ns != nullptr && node->ns->prefix != nullptr) {
    name.insert(0, std::string(View(node->ns->prefix)) + ":");
  }
  return name;
}

}  // namespace tomil::xml_internal

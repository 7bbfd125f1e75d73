#pragma once

#include <string_view>

namespace tomil::xml_internal {

// Refuses, with XmlError, a name that is no XML name or that windows-1251 cannot hold: written
// into a windows-1251 document it would make the document malformed. Returns whether the name is
// plain ASCII, as nearly every name is: its bytes are then its windows-1251 bytes.
bool CheckWritableName(std::string_view name);

}  // namespace tomil::xml_internal

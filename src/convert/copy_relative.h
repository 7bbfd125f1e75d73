#pragma once

#include <string_view>

#include "convert/conversion_state.h"
#include "xml/xml_output.h"

namespace tomil {

// Appends to target person-only copies of the content of every source person whose id is id, in
// document order. Leaves state.SourceCursor on the source's person list.
void CopyRelative(ConversionState& state, OutputElement target, std::string_view id);

}  // namespace tomil

#pragma once

#include <string_view>

#include "convert/conversion_state.h"
#include "convert/pass.h"
#include "xml/xml_output.h"

namespace tomil {

// Appends to target person-only copies of the content of every source person whose id is id, in
// document order, as found in the pass's person index.
void CopyRelative(ConversionState& state, Pass& pass, OutputElement target, std::string_view id);

}  // namespace tomil

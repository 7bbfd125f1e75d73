#pragma once

#include "convert/conversion_state.h"

namespace tomil {

// Fills the person's r element in the person document (state.PersonRoot) with its relatives and
// own data, and the person's summary r (state.SummaryParent) with its own data, from the source
// person in state.SourcePerson.
void FillPersonContent(ConversionState& state);

}  // namespace tomil

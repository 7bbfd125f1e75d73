#pragma once

#include <functional>

#include "convert/conversion_state.h"
#include "convert/pass.h"

namespace tomil {

// Fills the person's r element in the person document (state.PersonRoot) with its relatives and
// own data, and the person's summary r (state.SummaryParent) with its own data, from the source
// person in state.SourcePerson.
// child_done, when given, is called after each child of the source person has been dispatched:
// the place where what is complete of the person document may go to the disk.
void FillPersonContent(ConversionState& state, Pass& pass,
                       const std::function<void()>& child_done = {});

}  // namespace tomil

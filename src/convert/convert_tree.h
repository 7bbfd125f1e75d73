#pragma once

#include "convert/conversion_state.h"
#include "convert/pass_listener.h"

namespace tomil {

// The conversion pass: reads the source at state.SourcePath, writes one person document per
// converted person into state.OutputDir and then the summary at state.SummaryPath. Every run is a
// fresh one: the source is read again and the summary starts empty. A failure throws; files
// already written stay, and no summary is written.
void ConvertTree(ConversionState& state, PassListener& listener);

}  // namespace tomil

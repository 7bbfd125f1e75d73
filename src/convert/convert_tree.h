#pragma once

#include "convert/conversion_state.h"
#include "convert/output_files.h"
#include "convert/pass_listener.h"
#include "convert/pass_options.h"

namespace tomil {

// The conversion pass: reads the source at state.SourcePath, writes one person document per
// converted person into state.OutputDir and then the summary at state.SummaryPath. Every run is a
// fresh one: the source is read again and the summary starts empty. A failure throws; files
// already written stay, and no summary is written. The files the pass wrote, and those the output
// folder's record named when it began.
OutputFiles ConvertTree(ConversionState& state, const PassOptions& options = {});

}  // namespace tomil

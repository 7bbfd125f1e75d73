#pragma once

#include <string>
#include <vector>

#include "convert/conversion_state.h"
#include "convert/output_files.h"
#include "platform/env.h"

namespace tomil {

// The summary's file name: the export's own.
std::string SummaryName(const ConversionState& state);

// Every file is reached through env.

// Reads the output folder's record of earlier runs of the export into files.Recorded.
void ReadRecordedOutputs(Env& env, const ConversionState& state, OutputFiles& files);

// Writes the output folder's record of the export once the run's files are in place: the files
// this run wrote (files), and those that earlier runs recorded and that are still there as regular
// files. What a later run may remove as stale, and nothing else.
void RecordOutputs(Env& env, const ConversionState& state, const OutputFiles& files);

// The files that earlier runs of the export recorded, that this run did not write and that are
// still regular files in the output folder: those of the persons and pictures the tree no longer
// has. Nothing that the record does not name, nothing that the record of another export in the
// folder names too, and nothing without a record. Sorted paths.
std::vector<std::string> StaleOutputs(Env& env, const ConversionState& state,
                                      const OutputFiles& files);

}  // namespace tomil

#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/keyed_hash.h"
#include "convert/conversion_state.h"
#include "convert/output_files.h"
#include "output/output_record.h"
#include "platform/env.h"

namespace tomil {

// The summary's file name: the export's own.
std::string SummaryName(const ConversionState& state);

// Every file is reached through env, in the output folder held as folder.

// Reads the output folder's record of earlier runs of the export into files.Recorded.
void ReadRecordedOutputs(Env& env, const Folder& folder, const ConversionState& state,
                         OutputFiles& files);

// The files that earlier runs of the export recorded and that this run did not write, as they are
// now.
struct EarlierOutputs {
  // Still exactly as the run that wrote them left them (identity, size and time): still theirs.
  std::vector<RecordedFile> unchanged;
  // Kept whatever happens: a sentence for each, naming it and why (changed since, or the source).
  std::vector<std::string> kept;
  // Not looked at, since a stop came first: they stay in the record as they were.
  std::vector<RecordedFile> unchecked;
};
// Looks at each of them (stop: looked at before each, may be null). Files that are gone are in
// none of the lists.
EarlierOutputs CheckEarlierOutputs(Env& env, const Folder& folder, const ConversionState& state,
                                   const OutputFiles& files, const std::atomic<bool>* stop);

// Writes the output folder's record of the export once the run's files are in place: the files
// this run wrote (files, with their stamps), and earlier, files that earlier runs recorded and that
// are still theirs. Not where the record there could not be read: it stays as it is.
void RecordOutputs(Env& env, const Folder& folder, const ConversionState& state,
                   const OutputFiles& files, const std::vector<RecordedFile>& earlier);
// The same, with the earlier files that are still exactly as recorded.
void RecordOutputs(Env& env, const Folder& folder, const ConversionState& state,
                   const OutputFiles& files);

// Writes the record of a pass that stopped part-way, once its queue has dropped the jobs not begun:
// the files it put in place, with their stamps, and the files earlier runs recorded that it did not
// put in place, as they were recorded (not looked at: the run is stopping). Not where the record
// there could not be read, nor where the pass put nothing in place.
void RecordStoppedOutputs(Env& env, const Folder& folder, const ConversionState& state,
                          const OutputFiles& files);

// The names (FileNameKey) that the records of the folder's other exports name: a file that two
// exports wrote (a person of one id in both, left unchanged by the second) is not this one's alone
// to remove. Nothing, with problem set to a sentence naming it, where such a record cannot be
// trusted: it may name any file.
using NameSet = std::unordered_set<std::string, KeyedHash, std::equal_to<>>;
std::optional<NameSet> NamedByOtherRecords(Env& env, const Folder& folder,
                                           const ConversionState& state, std::string& problem);

}  // namespace tomil

#pragma once

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "convert/conversion_state.h"
#include "convert/output_files.h"
#include "platform/env.h"

namespace tomil {

// What pruning did: how many files it removed, whether it removed every one it should have, and
// whether a stop request ended it early.
struct PruneOutcome {
  std::size_t removed = 0;
  bool complete = true;
  bool interrupted = false;
};

// Where pruning tells what it did: the list (a line a file) and its complaints.
struct PruneOutput {
  bool list = true;  // false: remove without listing
  std::function<void(std::string_view line)> listed;
  std::function<void(std::string_view message)> complaint;
};

// After a successful conversion, which wrote files into folder (the state's output folder, held
// for the run): removes (with dry_run only lists) the files
// that earlier runs of the export recorded in the output folder, that this run did not write and
// that are still exactly as the run that wrote them left them, then records what is left. A
// recorded file that changed since, or that is the source, is kept and named; a file that cannot
// be removed is complained about and the others go on; a folder without a record prunes nothing
// and says so, and a record that cannot be trusted or read prunes nothing (the pass told why).
// stop (may be null) is looked at before each file: once set, the files not yet removed stay, and
// the record still names them.
PruneOutcome Prune(Env& env, const Folder& folder, const ConversionState& state,
                   const OutputFiles& files, bool dry_run, const PruneOutput& output,
                   const std::atomic<bool>* stop = nullptr);

}  // namespace tomil

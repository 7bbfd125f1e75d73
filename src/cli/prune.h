#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "convert/conversion_state.h"
#include "convert/output_files.h"
#include "platform/env.h"

namespace tomil {

// What pruning did: how many files it removed, and whether it removed every one it should have.
struct PruneOutcome {
  std::size_t removed = 0;
  bool complete = true;
};

// Where pruning tells what it did: the list (a line a file) and its complaints.
struct PruneOutput {
  bool list = true;  // false: remove without listing
  std::function<void(std::string_view line)> listed;
  std::function<void(std::string_view message)> complaint;
};

// After a successful conversion, which wrote files: removes (with dry_run only lists) the files
// that earlier runs of the export recorded in the output folder and that this run did not write,
// then records what is left. A file that cannot be removed is complained about and the others go
// on; a folder without a record prunes nothing and says so.
PruneOutcome Prune(Env& env, const ConversionState& state, const OutputFiles& files, bool dry_run,
                   const PruneOutput& output);

}  // namespace tomil

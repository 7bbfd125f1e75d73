#include "cli/prune.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "convert/run_record.h"

namespace tomil {

PruneOutcome Prune(Env& env, const ConversionState& state, const OutputFiles& files, bool dry_run,
                   const PruneOutput& output) {
  PruneOutcome outcome;
  if (!files.Recorded) {
    output.complaint("nothing to prune: " + state.OutputDir +
                     " held no record of an earlier conversion of " + SummaryName(state) +
                     "; this run's files are recorded now, for the next --prune");
    return outcome;
  }
  const std::vector<std::string> stale = StaleOutputs(env, state, files);
  for (const std::string& path : stale) {
    if (dry_run) {
      if (output.list) output.listed("would remove " + path);
      continue;
    }
    if (env.Remove(path) != 0) {
      output.complaint("cannot remove " + path + ": " + std::strerror(errno));
      outcome.complete = false;
      continue;
    }
    ++outcome.removed;
    if (output.list) output.listed("removed " + path);
  }
  // The record now names this run's files and the stale ones that are still there.
  if (!dry_run) RecordOutputs(env, state, files);
  return outcome;
}

}  // namespace tomil

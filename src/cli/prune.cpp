#include "cli/prune.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "base/translation.h"
#include "convert/run_record.h"

namespace tomil {

PruneOutcome Prune(Env& env, const ConversionState& state, const OutputFiles& files, bool dry_run,
                   const PruneOutput& output) {
  PruneOutcome outcome;
  if (!files.Recorded) {
    output.complaint(Format(Translate("nothing to prune: %1$s held no record of an earlier "
                                      "conversion of %2$s; this run's files are recorded now, "
                                      "for the next --prune"),
                            state.OutputDir, SummaryName(state)));
    return outcome;
  }
  const std::vector<std::string> stale = StaleOutputs(env, state, files);
  for (const std::string& path : stale) {
    if (dry_run) {
      if (output.list) output.listed(Format(Translate("would remove %s"), path));
      continue;
    }
    if (env.Remove(path) != 0) {
      output.complaint(Format(Translate("cannot remove %1$s: %2$s"), path, std::strerror(errno)));
      outcome.complete = false;
      continue;
    }
    ++outcome.removed;
    if (output.list) output.listed(Format(Translate("removed %s"), path));
  }
  // The record now names this run's files and the stale ones that are still there.
  if (!dry_run) RecordOutputs(env, state, files);
  return outcome;
}

}  // namespace tomil

#include "cli/prune.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <unordered_set>
#include <vector>

#include "base/translation.h"
#include "convert/run_record.h"
#include "platform/platform.h"

namespace tomil {
namespace {

bool Stopped(const std::atomic<bool>* stop) { return stop != nullptr && *stop; }

// Removes (or, dry, only lists) the stale files, in order of their names; those that stay go
// into kept, for the record.
void RemoveStale(Env& env, const Folder& folder, std::vector<RecordedFile> stale, bool dry_run,
                 const PruneOutput& output, const std::atomic<bool>* stop, PruneOutcome& outcome,
                 std::vector<RecordedFile>& kept) {
  std::sort(stale.begin(), stale.end(),
            [](const RecordedFile& a, const RecordedFile& b) { return a.name < b.name; });
  for (RecordedFile& file : stale) {
    const std::string path = folder.PathOf(file.name);
    if (!outcome.interrupted) outcome.interrupted = Stopped(stop);
    if (outcome.interrupted) {
      kept.push_back(std::move(file));
    } else if (dry_run) {
      if (output.list) output.listed(Format(Translate("would remove %s"), path));
    } else if (env.Remove(folder, file.name) != 0) {
      output.complaint(
          Format(Translate("cannot remove %1$s: %2$s"), path, platform::ErrorText(errno)));
      outcome.complete = false;
      kept.push_back(std::move(file));
    } else {
      ++outcome.removed;
      if (output.list) output.listed(Format(Translate("removed %s"), path));
    }
  }
}

}  // namespace

PruneOutcome Prune(Env& env, const Folder& folder, const ConversionState& state,
                   const OutputFiles& files, bool dry_run, const PruneOutput& output,
                   const std::atomic<bool>* stop) {
  PruneOutcome outcome;
  if (files.Recorded.state == OutputRecord::State::None) {
    output.complaint(Format(Translate("nothing to prune: %1$s held no record of an earlier "
                                      "conversion of %2$s; this run's files are recorded now, "
                                      "for the next --prune"),
                            state.OutputDir, SummaryName(state)));
    return outcome;
  }
  if (files.Recorded.state != OutputRecord::State::Read) {
    outcome.complete = false;  // the pass said why
    return outcome;
  }
  EarlierOutputs earlier = CheckEarlierOutputs(env, folder, state, files, stop);
  for (const std::string& sentence : earlier.kept) output.complaint(sentence);
  std::string problem;
  const std::optional<NameSet> others = NamedByOtherRecords(env, folder, state, problem);
  if (!others) {
    output.complaint(Format(Translate("nothing pruned: %s"), problem));
    outcome.complete = false;
    return outcome;
  }
  std::vector<RecordedFile> stale;
  std::vector<RecordedFile> kept = std::move(earlier.unchecked);
  for (RecordedFile& file : earlier.unchanged) {
    // Another export's too: it stays, and in this export's record.
    (others->contains(platform::FileNameKey(file.name)) ? kept : stale).push_back(std::move(file));
  }
  RemoveStale(env, folder, std::move(stale), dry_run, output, stop, outcome, kept);
  outcome.interrupted = outcome.interrupted || Stopped(stop);
  // The record now names this run's files and the stale ones that are still there.
  if (!dry_run) RecordOutputs(env, folder, state, files, kept);
  return outcome;
}

}  // namespace tomil

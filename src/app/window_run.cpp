#include "app/window_run.h"

#include <exception>
#include <utility>

#include "base/errors.h"
#include "convert/conversion_error.h"
#include "convert/convert_tree.h"
#include "output/output_paths.h"

namespace tomil {

WindowRun::WindowRun(WindowStart start, WindowControls& controls)
    : start_(std::move(start)), controls_(controls) {}

void WindowRun::FormActivate() {
  if (activated_) return;
  activated_ = true;
  try {
    const std::string first = start_.Arguments.empty() ? std::string() : start_.Arguments.front();
    const RunPaths paths = ResolveRunPaths(start_.ProgramPath(), first);
    state_.SourcePath = paths.SourcePath;
    state_.SummaryPath = paths.SummaryPath;
    state_.OutputDir = paths.OutputDir;
    state_.SelectPlaced = SelectPlaced(start_.Arguments.size());
  } catch (const std::exception& error) {
    Report(DescribeFailure(error));
    return;
  }
  controls_.ShowPaths(state_.SourcePath, state_.SummaryPath);
  controls_.PressButton1();
}

void WindowRun::Button1Click() {
  try {
    // Before the source is read, which takes seconds on a large tree: an output path that the
    // system cannot take fails the run at once, not after many files have been written.
    CheckOutputPaths(state_.OutputDir, state_.SummaryPath);
    ConvertTree(state_, *this);
  } catch (const std::exception& failure) {
    Report(DescribePassFailure(state_.SourcePath, failure));
  }
}

void WindowRun::Button2Click() { controls_.Close(); }

void WindowRun::PersonStarted(std::size_t position, std::size_t /*count*/) {
  controls_.ShowPosition(position);
}

void WindowRun::BusyChanged(bool busy) {
  if (busy == busy_) return;
  busy_ = busy;
  controls_.SetBusyCursor(busy);
}

void WindowRun::Finished() { controls_.PressButton2(); }

// The pass switches the busy cursor off before its failure arrives here; a failure from anywhere
// else must not leave the user reading the report under an hourglass either.
void WindowRun::Report(const std::string& message) {
  BusyChanged(false);
  controls_.ReportFailure(message);
}

}  // namespace tomil

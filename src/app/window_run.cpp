#include "app/window_run.h"

#include <exception>
#include <utility>

#include "base/errors.h"
#include "convert/conversion_error.h"
#include "convert/convert_tree.h"
#include "output/output_paths.h"

namespace tomil {
namespace {

constexpr std::size_t kNewsBacklog = 32;

}  // namespace

WindowRun::WindowRun(WindowStart start, WindowControls& controls)
    : start_(std::move(start)), controls_(controls) {}

WindowRun::~WindowRun() { StopPass(); }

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
  if (running_) return;
  try {
    // Before the source is read, which takes seconds on a large tree: an output path that the
    // system cannot take fails the run at once, not after many files have been written.
    CheckOutputPaths(state_.OutputDir, state_.SummaryPath);
  } catch (const std::exception& failure) {
    Report(DescribePassFailure(state_.SourcePath, failure));
    return;
  }
  if (pass_.joinable()) pass_.join();
  running_ = true;
  closing_ = false;
  outcome_ = PassNews(PassNews::Kind::Finished);
  stop_ = false;
  pass_ = std::thread([this] { RunPass(); });
}

void WindowRun::Button2Click() {
  if (!running_) controls_.Close();
}

bool WindowRun::CloseRequested() {
  if (!running_) return true;
  closing_ = true;
  RequestStop();
  return false;
}

void WindowRun::StopPass() {
  RequestStop();
  if (pass_.joinable()) pass_.join();
}

// A pass waiting for the window to take its news goes on at once, to meet the stop.
void WindowRun::RequestStop() {
  {
    const std::lock_guard lock(news_mutex_);
    stop_ = true;
  }
  news_taken_.notify_all();
}

// The pass's thread: everything the pass tells, and how it ended, goes to the window's thread as
// news; the state is the pass's until the news of its end is out.
void WindowRun::RunPass() {
  try {
    ConvertTree(state_, {.Listener = this, .StopRequested = &stop_, .System = start_.System});
  } catch (const Interrupted&) {
    Tell(PassNews(PassNews::Kind::Interrupted));
  } catch (const std::exception& failure) {
    Tell(PassNews(PassNews::Kind::Failed, 0, false,
                  DescribePassFailure(state_.SourcePath, failure)));
  }
  Tell(PassNews(PassNews::Kind::Ended));
}

void WindowRun::PersonStarted(std::size_t position, std::size_t /*count*/) {
  Tell(PassNews(PassNews::Kind::Position, position));
}

void WindowRun::BusyChanged(bool busy) { Tell(PassNews(PassNews::Kind::Busy, 0, busy)); }

void WindowRun::Finished() { Tell(PassNews(PassNews::Kind::Finished)); }

// The window's thread is woken once for all the news that gathers until it takes them, so that a
// fast pass cannot flood its queue. The pass keeps at most kNewsBacklog pieces ahead of the window,
// so that every position is painted and the window, taking them a few at a time, still answers
// its input (a close request above all) between them.
void WindowRun::Tell(PassNews news) {
  bool wake = false;
  {
    std::unique_lock lock(news_mutex_);
    news_taken_.wait(lock, [this] { return news_.size() < kNewsBacklog || stop_; });
    wake = news_.empty();
    news_.push_back(std::move(news));
  }
  if (wake) controls_.WakeWindowThread();
}

void WindowRun::TakePassNews() {
  std::vector<PassNews> taken;
  {
    const std::lock_guard lock(news_mutex_);
    taken.swap(news_);
  }
  news_taken_.notify_all();
  for (PassNews& news : taken) {
    switch (news.kind) {
      case PassNews::Kind::Position:
        controls_.ShowPosition(news.position);
        break;
      case PassNews::Kind::Busy:
        ShowBusy(news.busy);
        break;
      case PassNews::Kind::Finished:
      case PassNews::Kind::Failed:
      case PassNews::Kind::Interrupted:
        outcome_ = std::move(news);
        break;
      case PassNews::Kind::Ended:
        EndPass();
        break;
    }
  }
}

// The pass's thread has ended or is about to: the state is the window's again.
void WindowRun::EndPass() {
  pass_.join();
  switch (outcome_.kind) {
    case PassNews::Kind::Interrupted:
      running_ = false;
      exit_status_ = kWindowInterruptedStatus;
      ShowBusy(false);
      controls_.Close();
      return;
    case PassNews::Kind::Failed:
      // Still running, so that the buttons ignore what was typed or clicked during the pass.
      controls_.TakePendingInput();
      running_ = false;
      Report(outcome_.failure);
      if (closing_) controls_.Close();
      return;
    default:
      // Finished; a close request that came too late to stop the pass closes the window all the
      // same, as Button2 does.
      running_ = false;
      exit_status_ = 0;
      controls_.PressButton2();
      return;
  }
}

void WindowRun::ShowBusy(bool busy) {
  if (busy == busy_) return;
  busy_ = busy;
  controls_.SetBusyCursor(busy);
}

// The pass switches the busy cursor off before its failure arrives here; a failure from anywhere
// else must not leave the user reading the report under an hourglass either.
void WindowRun::Report(const std::string& message) {
  exit_status_ = kWindowFailedStatus;
  ShowBusy(false);
  controls_.ReportFailure(message);
}

}  // namespace tomil

#include "app/window_run.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "base/errors.h"
#include "base/translation.h"
#include "convert/conversion_error.h"
#include "convert/convert_tree.h"
#include "output/output_paths.h"

namespace tomil {
namespace {

constexpr std::size_t kNewsBacklog = 32;
// The share of a pass's time that reading its source takes, for the run's progress: the rest goes
// to the persons. Measured on generated trees of 50,000 persons (31 MB without pictures, 255 MB
// with): about a quarter of a first run, under half of a run again into the same folder.
constexpr double kReadingShare = 0.4;

}  // namespace

ThreadRole window_thread;
ThreadRole WindowRun::pass_thread_;

WindowRun::WindowRun(WindowStart start, WindowControls& controls)
    : start_(std::move(start)), controls_(controls) {}

// Destroyed on the window's thread; a destructor cannot require a role, so it says where it runs.
WindowRun::~WindowRun() {
  window_thread.AssertHeld();
  StopPass();
}

void WindowRun::FormActivate() {
  if (activated_) return;
  activated_ = true;
  try {
    const std::string program = start_.ProgramPath();
    exports_ = ExportArguments(program, start_.Arguments, &NamesExistingFile);
  } catch (const std::exception& error) {
    Report(DescribeFailure(error));
    return;
  }
  state_.SelectPlaced = exports_.size() == 1 && SelectPlaced(start_.Arguments.size());
  for (std::size_t number = 0; number < exports_.size(); ++number) queued_.push_back(number);
  round_size_ = exports_.size();
  TakeNextExport();
}

// Shows each export still queued and presses Button1 for it, until a pass runs; after the last,
// Button2 closes the window when no export failed.
void WindowRun::TakeNextExport() {
  taking_ = true;
  while (!queued_.empty() && !running_) {
    const std::size_t number = queued_.front();
    queued_.pop_front();
    if (!ShowExport(number)) continue;
    controls_.PressButton1();
  }
  taking_ = false;
  if (!running_ && failed_.empty()) controls_.PressButton2();
}

// The export's paths go into the state and onto the window; false when they cannot be made, which
// is reported.
bool WindowRun::ShowExport(std::size_t number) {
  at_hand_ = number;
  round_done_ = round_size_ - queued_.size() - 1;
  try {
    const RunPaths paths = ResolveRunPaths(start_.ProgramPath(), exports_[number]);
    state_.SourcePath = paths.SourcePath;
    state_.SummaryPath = paths.SummaryPath;
    state_.OutputDir = paths.OutputDir;
  } catch (const std::exception& error) {
    ExportFailed(DescribeFailure(error));
    return false;
  }
  controls_.ShowPaths(state_.SourcePath, state_.SummaryPath);
  ShowPassProgress(0);
  at_hand_waits_ = true;
  return true;
}

void WindowRun::Button1Click() {
  if (running_) return;
  if (!at_hand_waits_) {
    RunAgain();
    return;
  }
  at_hand_waits_ = false;
  try {
    // Before the source is read, which takes seconds on a large tree: an output path that the
    // system cannot take, or a folder that is missing or cannot take the outputs, fails the run at
    // once, not after many files have been written.
    CheckOutputPaths(state_.OutputDir, state_.SummaryPath);
    OpenOutputFolder();
  } catch (const std::exception& failure) {
    ExportFailed(DescribePassFailure(state_.SourcePath, failure));
    if (!taking_) TakeNextExport();
    return;
  }
  StartPass();
}

// Everything the pass reads of the window's run is written before its thread starts; the folder it
// writes into is handed to it, the window's thread keeps its own until it joined the pass's thread.
void WindowRun::StartPass() {
  if (pass_.joinable()) pass_.join();
  running_ = true;
  closing_ = false;
  outcome_ = PassNews(PassNews::Kind::Finished);
  stop_ = false;
  pass_ = std::thread([this, folder = output_folder_.get(), held = output_lock_ != nullptr] {
    const ThreadRoleScope role(pass_thread_);
    RunPass(folder, held);
  });
}

// A click of the user's on the idle window: the exports that failed run again, in turn, the one
// at hand first, without showing it anew (it is shown); with none failed, the one at hand.
void WindowRun::RunAgain() {
  std::deque<std::size_t> again(failed_.begin(), failed_.end());
  failed_.clear();
  if (again.empty() && !exports_.empty()) again.push_back(at_hand_);
  queued_ = std::move(again);
  round_size_ = queued_.size();
  if (queued_.empty()) return;
  if (queued_.front() == at_hand_) {
    queued_.pop_front();
    round_done_ = 0;
    at_hand_waits_ = true;
    Button1Click();
    return;
  }
  TakeNextExport();
}

// Held, as the command line holds it, from before the source is read to the pass's end: a folder
// swapped for another part-way never receives a file. A missing folder is told in words that say
// what to do, since the window is where a user meets it first. Without a source there is nothing
// to write: the pass ends at once.
void WindowRun::OpenOutputFolder() {
  output_lock_.reset();
  output_folder_.reset();
  if (state_.SourcePath.empty()) return;
  auto folder = std::make_unique<Folder>(start_.System->OpenFolder(state_.OutputDir));
  CheckTempFolderExists(*folder, state_.SourcePath);
  output_lock_ = OutputFolderLock::Take(*start_.System, *folder);
  output_folder_ = std::move(folder);
}

void WindowRun::ExportFailed(const std::string& message) {
  failed_.push_back(at_hand_);
  ShowPassProgress(0);
  Report(message);
}

// The run's share done: the exports before the one at hand, and share of it.
void WindowRun::ShowPassProgress(double share) {
  constexpr std::uint64_t kPartsAnExport = 1000;
  RunProgress progress;
  progress.total = std::max<std::size_t>(round_size_, 1) * kPartsAnExport;
  progress.done = round_done_ * kPartsAnExport +
                  static_cast<std::uint64_t>(std::clamp(share, 0.0, 1.0) * kPartsAnExport);
  progress.failed = !failed_.empty();
  controls_.ShowProgress(progress);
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
    const MutexLock lock(news_mutex_);
    stop_ = true;
  }
  news_taken_.SignalAll();
}

// The pass's thread: everything the pass tells, and how it ended, goes to the window's thread as
// news; the state is the pass's until the news of its end is out.
void WindowRun::RunPass(Folder* output_folder, bool output_folder_held) {
  try {
    ConvertTree(state_, {.Listener = this,
                         .StopRequested = &stop_,
                         .OutputFolder = output_folder,
                         .OutputFolderHeld = output_folder_held,
                         .System = start_.System});
  } catch (const Interrupted&) {
    Tell(PassNews(PassNews::Kind::Interrupted));
  } catch (const std::exception& failure) {
    Tell(PassNews(PassNews::Kind::Failed, 0, false,
                  DescribePassFailure(state_.SourcePath, failure)));
  }
  Tell(PassNews(PassNews::Kind::Ended));
}

void WindowRun::SourceRead(std::uint64_t bytes, std::uint64_t total) {
  pass_thread_.AssertHeld();
  PassNews news(PassNews::Kind::Read, static_cast<std::size_t>(bytes));
  news.of = total;
  Tell(std::move(news));
}

void WindowRun::PersonStarted(std::size_t position, std::size_t count) {
  pass_thread_.AssertHeld();
  PassNews news(PassNews::Kind::Position, position);
  news.of = count;
  Tell(std::move(news));
}

void WindowRun::BusyChanged(bool busy) {
  pass_thread_.AssertHeld();
  Tell(PassNews(PassNews::Kind::Busy, 0, busy));
}

void WindowRun::Finished() {
  pass_thread_.AssertHeld();
  Tell(PassNews(PassNews::Kind::Finished));
}

// The window's thread is woken once for all the news that gathers until it takes them, so that a
// fast pass cannot flood its queue. The pass keeps at most kNewsBacklog pieces ahead of the window,
// so that every position is painted and the window, taking them a few at a time, still answers
// its input (a close request above all) between them.
void WindowRun::Tell(PassNews news) {
  bool wake = false;
  {
    const MutexLock lock(news_mutex_);
    while (Backlogged()) news_taken_.Wait(news_mutex_);
    wake = news_.empty();
    // Only the latest of the readings that wait is worth showing.
    if (news.kind == PassNews::Kind::Read && !news_.empty() &&
        news_.back().kind == PassNews::Kind::Read) {
      news_.back() = std::move(news);
    } else {
      news_.push_back(std::move(news));
    }
  }
  if (wake) controls_.WakeWindowThread();
}

// The pass waits while the window is that far behind, unless it is to stop.
bool WindowRun::Backlogged() const { return news_.size() >= kNewsBacklog && !stop_; }

void WindowRun::TakePassNews() {
  std::vector<PassNews> taken;
  {
    const MutexLock lock(news_mutex_);
    taken.swap(news_);
  }
  news_taken_.SignalAll();
  for (PassNews& news : taken) ShowNews(news);
}

void WindowRun::ShowNews(PassNews& news) {
  switch (news.kind) {
    case PassNews::Kind::Read:
      if (news.of > 0)
        ShowPassProgress(kReadingShare * static_cast<double>(news.position) /
                         static_cast<double>(news.of));
      break;
    case PassNews::Kind::Position:
      controls_.ShowPosition(news.position);
      ShowPassProgress(kReadingShare + (1 - kReadingShare) * static_cast<double>(news.position) /
                                           static_cast<double>(news.of));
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

// The pass's thread has ended or is about to: the state is the window's again, and so are the
// output folder and its lock, let go here so that another run may take them.
void WindowRun::EndPass() {
  pass_.join();
  output_lock_.reset();
  output_folder_.reset();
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
      ExportFailed(outcome_.failure);
      if (closing_) {
        controls_.Close();
        return;
      }
      TakeNextExport();
      return;
    default:
      // Finished; a close request that came too late to stop the pass closes the window all the
      // same, as Button2 does.
      running_ = false;
      exit_status_ = failed_.empty() ? 0 : kWindowFailedStatus;
      ShowPassProgress(1);
      if (closing_) {
        controls_.PressButton2();
        return;
      }
      TakeNextExport();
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

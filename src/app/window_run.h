#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/run_paths.h"
#include "base/mutex.h"
#include "base/thread_role.h"
#include "convert/conversion_state.h"
#include "convert/pass_listener.h"
#include "output/output_folder_lock.h"
#include "platform/env.h"

namespace tomil {

// The window's thread, which paints and takes input: the thread that made the window and runs its
// loop. What only it touches is GUARDED_BY(window_thread), and WindowRun's entry points
// REQUIRES(window_thread). The program's main takes the role before it makes the window; a
// window's code that the toolkit calls (an event, a message, a queued call, which the analysis
// cannot follow) says where it runs with window_thread.AssertHeld().
extern ThreadRole window_thread;

// What a run of the window starts from: the program's own path (asked for only when the window is
// first activated, so that a failure to find it is reported like any other) and the arguments
// after the program name, as the program counts them.
struct WindowStart {
  std::function<std::string()> ProgramPath = &tomil::ProgramPath;
  std::vector<std::string> Arguments;
  // The operating system through which the pass goes (see PassOptions::System).
  Env* System = &Env::Default();
};

// How far a window's run is: done of total parts, and whether an export of the run has failed
// (the run goes on with the next one).
struct RunProgress {
  std::uint64_t done = 0;
  std::uint64_t total = 0;
  bool failed = false;
};

// What the run asks of the window's controls. Each window toolkit implements it with its own
// widgets; the order of the calls is WindowRun's alone. Texts are UTF-8. Everything but
// WakeWindowThread is called on the window's thread (window_thread).
class WindowControls {
 public:
  virtual ~WindowControls() = default;

  // Label4 shows the source, Label3 the summary, Label6 nothing until the next position, and the
  // whole window is repainted at once.
  virtual void ShowPaths(const std::string& source, const std::string& summary) = 0;
  // Label6 shows the position of the person at hand and is repainted at once.
  virtual void ShowPosition(std::size_t position) = 0;
  // The application-wide busy cursor, on or off.
  virtual void SetBusyCursor(bool busy) = 0;
  // Button1 takes the focus and is pressed as a click would press it, so that its handler
  // (WindowRun::Button1Click) runs before this returns.
  virtual void PressButton1() = 0;
  // Button2 is pressed as a click would press it; its handler is WindowRun::Button2Click.
  virtual void PressButton2() = 0;
  // Closes the window, which ends the program with WindowRun::ExitStatus.
  virtual void Close() = 0;
  // Shows a failure to the user in one modal report; returns when the user has read it.
  virtual void ReportFailure(const std::string& message) = 0;
  // Input that reached the window while the pass ran and still waits is handled now (the buttons
  // ignore it), so that none of it is left to answer the report that follows.
  virtual void TakePendingInput() = 0;
  // How far the run is, for the system's own display of a program's progress (the taskbar button
  // on Windows); nothing else of the window shows it.
  virtual void ShowProgress(const RunProgress& progress) = 0;
  // Called on the pass's thread: asks the window's thread to call WindowRun::TakePassNews soon.
  // Must not wait for the window's thread.
  virtual void WakeWindowThread() = 0;
};

// How a program that closed its window ends: 0 after a successful pass (or before any pass), 1
// after a failed one, and 130 when the window was closed while a pass ran, the status of the
// command-line program stopped by Ctrl-C, which this stop is.
inline constexpr int kWindowFailedStatus = 1;
inline constexpr int kWindowInterruptedStatus = 130;

// The window's run, the same under every toolkit: the first activation shows the run's paths and
// presses Button1, which checks the output folder and starts the conversion pass on a thread of its
// own; the window's thread only paints and takes input meanwhile. What the pass tells arrives on
// the window's thread (TakePassNews): each person's position is shown, and when the pass is done
// Button2 is pressed, which closes the window. A failure is reported once and leaves the window
// idle; Button1 runs a fresh pass. While a pass runs, the buttons do nothing, and a close request
// stops the pass (as Ctrl-C stops the command-line program's) and closes the window once it has
// stopped.
//
// Several exports handed over at once (ExportArguments) are converted in turn, each with its paths
// shown and its Button1 pressed as for one export. A failure of one is reported once, as for one
// export, and the run goes on with the next: the user dropped them all to have them converted, and
// one export's missing folder says nothing about the others. The window closes itself after the
// last only when none failed; otherwise it stays idle after the last, and Button1 runs the exports
// that failed again, in turn.
class WindowRun : private PassListener {
 public:
  WindowRun(WindowStart start, WindowControls& controls);
  // Stops a pass that still runs and waits for it.
  ~WindowRun() override;
  WindowRun(const WindowRun&) = delete;
  WindowRun& operator=(const WindowRun&) = delete;

  // The window was activated. Only the first activation starts the run; returning to the window
  // later, for instance when a failure report closes, leaves it idle.
  void FormActivate() REQUIRES(window_thread);
  void Button1Click() REQUIRES(window_thread);
  void Button2Click() REQUIRES(window_thread);
  // The user or the system asks the window to close. Says whether it may close now; while a pass
  // runs it may not: the pass is asked to stop, and the window is closed when it has.
  bool CloseRequested() REQUIRES(window_thread);
  // On the window's thread, after WakeWindowThread: shows what the pass told since the last call,
  // and ends the pass's run when it is over.
  void TakePassNews() REQUIRES(window_thread) EXCLUDES(news_mutex_);
  // Stops a running pass and waits for its thread, without showing anything more.
  void StopPass() REQUIRES(window_thread) EXCLUDES(news_mutex_);
  // Whether a pass has been started and its end not yet taken by TakePassNews.
  bool PassRunning() const REQUIRES(window_thread) { return running_; }
  // The program's exit status once its window has closed (see kWindowFailedStatus).
  int ExitStatus() const REQUIRES(window_thread) { return exit_status_; }

 private:
  // What the pass tells the window, in order.
  struct PassNews {
    enum class Kind { Read, Position, Busy, Finished, Failed, Interrupted, Ended };
    explicit PassNews(Kind what, std::size_t at = 0, bool on = false, std::string message = {})
        : kind(what), position(at), busy(on), failure(std::move(message)) {}
    Kind kind;
    // Of a position: the person at hand; of a reading, the bytes read.
    std::size_t position;
    bool busy;
    std::string failure;
    // Of a position, the persons; of a reading, the source's size (0 when unknown).
    std::uint64_t of = 0;
  };

  // On the pass's thread. The listener's calls come from ConvertTree through PassListener, which
  // the analysis cannot follow: they say where they run.
  void SourceRead(std::uint64_t bytes, std::uint64_t total) override;
  void PersonStarted(std::size_t position, std::size_t count) override;
  void BusyChanged(bool busy) override;
  void Finished() override;
  void RunPass(Folder* output_folder, bool output_folder_held) REQUIRES(pass_thread_);
  void Tell(PassNews news) REQUIRES(pass_thread_) EXCLUDES(news_mutex_);
  bool Backlogged() const REQUIRES(news_mutex_);

  // On the window's thread.
  void RequestStop() REQUIRES(window_thread) EXCLUDES(news_mutex_);
  void StartPass() REQUIRES(window_thread);
  void TakeNextExport() REQUIRES(window_thread);
  bool ShowExport(std::size_t number) REQUIRES(window_thread);
  void RunAgain() REQUIRES(window_thread);
  void OpenOutputFolder() REQUIRES(window_thread);
  void ExportFailed(const std::string& message) REQUIRES(window_thread);
  void ShowPassProgress(double share) REQUIRES(window_thread);
  void ShowNews(PassNews& news) REQUIRES(window_thread);
  void ShowBusy(bool busy) REQUIRES(window_thread);
  void EndPass() REQUIRES(window_thread);
  void Report(const std::string& message) REQUIRES(window_thread);

  // The thread a pass runs on, which WindowRun starts and joins (one role for the passes of every
  // run: it tells the pass's thread from the window's).
  static ThreadRole pass_thread_;

  WindowStart start_;
  WindowControls& controls_;
  // Touched by the pass's thread only while a pass runs, by the window's thread otherwise: the
  // window's thread writes it before it starts the pass's thread and reads it again only after it
  // joined it (EndPass), an order the analysis cannot see, hence no role.
  ConversionState state_;

  Mutex news_mutex_;
  CondVar news_taken_;
  std::vector<PassNews> news_ GUARDED_BY(news_mutex_);
  // The pass looks at it between persons without the lock (it is an atomic); it is set under
  // news_mutex_ all the same, so that a pass waiting in Tell cannot miss it.
  std::atomic<bool> stop_{false};
  std::thread pass_ GUARDED_BY(window_thread);

  // The output folder and its lock, taken before a pass and held until its end, as the command
  // line holds them. The pass gets the folder from StartPass; the window's thread lets both go
  // only after it joined the pass's thread.
  std::unique_ptr<Folder> output_folder_ GUARDED_BY(window_thread);
  std::unique_ptr<OutputFolderLock> output_lock_ GUARDED_BY(window_thread);

  // The run's exports (arguments), the one at hand, and those still to take or failed, by number.
  std::vector<std::string> exports_ GUARDED_BY(window_thread);
  std::size_t at_hand_ GUARDED_BY(window_thread) = 0;
  // The export at hand is shown and waits for Button1.
  bool at_hand_waits_ GUARDED_BY(window_thread) = false;
  std::deque<std::size_t> queued_ GUARDED_BY(window_thread);
  std::vector<std::size_t> failed_ GUARDED_BY(window_thread);
  // Exports taken in this round (the first one, or the one Button1 ran again) before the one at
  // hand, and of how many, for the run's progress.
  std::size_t round_done_ GUARDED_BY(window_thread) = 0;
  std::size_t round_size_ GUARDED_BY(window_thread) = 0;
  // TakeNextExport is taking the exports in turn: a Button1 it pressed leaves going on to it.
  bool taking_ GUARDED_BY(window_thread) = false;
  bool activated_ GUARDED_BY(window_thread) = false;
  bool busy_ GUARDED_BY(window_thread) = false;
  bool running_ GUARDED_BY(window_thread) = false;
  bool closing_ GUARDED_BY(window_thread) = false;
  // How the running pass ended (Finished, Failed or Interrupted), once told.
  PassNews outcome_ GUARDED_BY(window_thread) = PassNews(PassNews::Kind::Finished);
  int exit_status_ GUARDED_BY(window_thread) = 0;
};

}  // namespace tomil

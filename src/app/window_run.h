#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "app/run_paths.h"
#include "base/translation.h"
#include "convert/conversion_state.h"
#include "convert/pass_listener.h"

namespace tomil {

// The title of the file chooser in which a user started without an export picks one.
inline constexpr const char* kChooseExportTitle = N_("Choose a family-tree export");

// What a run of the window starts from: the program's own path (asked for only when the window is
// first activated, so that a failure to find it is reported like any other) and the arguments
// after the program name, as the program counts them.
struct WindowStart {
  std::function<std::string()> ProgramPath = &tomil::ProgramPath;
  std::vector<std::string> Arguments;
};

// What the run asks of the window's controls. Each window toolkit implements it with its own
// widgets; the order of the calls is WindowRun's alone. Texts are UTF-8.
class WindowControls {
 public:
  virtual ~WindowControls() = default;

  // Label4 shows the source, Label3 the summary, and the whole window is repainted at once: the
  // pass that follows does not return to the event loop.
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
  // Closes the window, which ends the program.
  virtual void Close() = 0;
  // Shows a failure to the user in one modal report; returns when the user has read it.
  virtual void ReportFailure(const std::string& message) = 0;
};

// The window's run, the same under every toolkit: the first activation shows the run's paths and
// presses Button1, which runs the conversion pass; the pass shows each person's position and
// presses Button2 when done, which closes the window. A failure is reported once and leaves the
// window idle; Button1 runs a fresh pass.
class WindowRun : public PassListener {
 public:
  WindowRun(WindowStart start, WindowControls& controls);

  // The window was activated. Only the first activation starts the run; returning to the window
  // later, for instance when a failure report closes, leaves it idle.
  void FormActivate();
  void Button1Click();
  void Button2Click();

  void PersonStarted(std::size_t position, std::size_t count) override;
  void BusyChanged(bool busy) override;
  void Finished() override;

 private:
  void Report(const std::string& message);

  WindowStart start_;
  WindowControls& controls_;
  ConversionState state_;
  bool activated_ = false;
  bool busy_ = false;
};

}  // namespace tomil

#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

#include "app/window_run.h"

struct ITaskbarList3;

namespace tomil {

// The converter's only window, in the system's own controls. What it does, and when, is
// WindowRun's: it shows the run's paths and the person at hand, runs the pass on a thread of its
// own as soon as it is first activated and closes itself when the pass is done, which ends the
// message loop with WindowRun's exit status. A failed pass is reported once, after which the window
// stays open; Button1 runs the pass again. What the pass tells reaches the window as a private
// message.
class TForm1 : public WindowControls {
 public:
  TForm1(HINSTANCE instance, WindowStart start);
  ~TForm1() override;
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  HWND Handle() const { return form_; }

  void ShowPaths(const std::string& source, const std::string& summary) override;
  void ShowPosition(std::size_t position) override;
  // On the taskbar button, once the system has made it (TaskbarButtonCreated): the share done,
  // red once an export failed. Where the system has no such button, nothing.
  void ShowProgress(const RunProgress& progress) override;
  void SetBusyCursor(bool busy) override;
  void PressButton1() override;
  void PressButton2() override;
  void Close() override;
  // A modal message box with the error icon, captioned with the application's title.
  void ReportFailure(const std::string& message) override;
  void TakePendingInput() override;
  void WakeWindowThread() override;

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnActivate(WPARAM wParam);
  // The caption tells that the pass is stopping.
  void ShowStopping();
  void CreateControls();
  HWND MakeControl(const wchar_t* kind, DWORD style, int id, const RECT& place, const char* text,
                   HFONT font);
  void MakeTooltip();
  void ShowPath(HWND label, const std::wstring& path);
  void ConnectTaskbar();
  void ShowTaskbarProgress();

  HINSTANCE instance_;
  HFONT window_font_ = nullptr;
  HFONT caption_font_ = nullptr;
  HWND form_ = nullptr;
  // The window that the pass's news is posted to: set once, before any pass, and never changed.
  HWND news_target_ = nullptr;
  HWND Button1 = nullptr;
  HWND Button2 = nullptr;
  HWND Label1 = nullptr;
  HWND Label2 = nullptr;
  HWND Label3 = nullptr;
  HWND Label4 = nullptr;
  HWND Label5 = nullptr;
  HWND Label6 = nullptr;
  // Shows the whole paths over their labels, which show as much of them as there is room for.
  HWND tooltip_ = nullptr;
  std::wstring source_path_;
  std::wstring summary_path_;
  // The message by which the system tells that the taskbar button is made (0: none), the button's
  // interface once it is, and what it shows.
  UINT taskbar_created_ = 0;
  ITaskbarList3* taskbar_ = nullptr;
  RunProgress progress_;
  bool com_started_ = false;
  // The control that had the focus when the window was last left, given it back on return.
  HWND last_focus_ = nullptr;
  bool busy_ = false;
  WindowRun run_;
};

// Shows the window and runs the thread's message loop until the window is closed; returns the
// program's exit status.
int RunWindow(TForm1& form, int show);

}  // namespace tomil

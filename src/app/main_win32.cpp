// tomilconv.exe: the converter's window program on Windows. It converts the export named by its
// first argument as soon as its window comes up, and ends by itself when the conversion is done.
// Started without one, it asks for the export first. Linked as a window program, so no console
// comes with it.

#include <windows.h>

#include <optional>
#include <string>
#include <utility>

#include "app/export_chooser_win32.h"
#include "app/main_window_win32.h"
#include "app/run_paths.h"
#include "base/errors.h"
#include "base/thread_role.h"
#include "base/translation.h"
#include "platform/platform.h"
#include "text/wide_text.h"

int main(int argc, char** argv) {
  // Before any file is written: a file-size limit fails a write, which is told and cleaned up.
  tomil::platform::FailWritesBeyondFileSizeLimit();
  // The store of a large source is filled faster in huge pages made present ahead.
  tomil::platform::UseHugePages(true);
  tomil::StartTranslation();
  tomil::WindowStart start;
  start.Arguments = tomil::CommandLineArguments(argc, argv);
  if (start.Arguments.empty()) {
    // Cancelled, the program ends as if it had never been started.
    std::optional<std::string> chosen;
    try {
      chosen = tomil::ChooseExportFile();
    } catch (const tomil::Error& error) {
      MessageBoxW(nullptr, tomil::Widen(error.what()).c_str(), nullptr, MB_OK | MB_ICONERROR);
      return 1;
    }
    if (!chosen) return 0;
    start.Arguments.push_back(std::move(*chosen));
  }
  // The window is made, and its messages handled, on this thread.
  const tomil::ThreadRoleScope window_thread(tomil::window_thread);
  tomil::TForm1 Form1(GetModuleHandleW(nullptr), std::move(start));
  return tomil::RunWindow(Form1, SW_SHOWDEFAULT);
}

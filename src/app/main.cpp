// tomilconv: the converter's window program. It converts the export named by its first argument as
// soon as its window comes up, and ends by itself when the conversion is done. Started without one,
// it asks for the export first.

#include <QApplication>
#include <optional>
#include <string>
#include <utility>

#include "app/export_chooser.h"
#include "app/main_window.h"
#include "app/run_paths.h"
#include "base/thread_role.h"
#include "base/translation.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  // Before any file is written: a file-size limit fails a write, which is told and cleaned up.
  tomil::platform::FailWritesBeyondFileSizeLimit();
  // The store of a large source is filled faster in huge pages made present ahead.
  tomil::platform::UseHugePages(true);
  // The arguments are taken before Qt sees them: the command line is the converter's, and an
  // argument that happens to look like a Qt option still counts.
  tomil::WindowStart start;
  start.Arguments = tomil::CommandLineArguments(argc, argv);
  QApplication application(argc, argv);
  // The window is made, and its events handled, on this thread.
  const tomil::ThreadRoleScope window_thread(tomil::window_thread);
  // After Qt, which sets the whole locale from the environment as it starts.
  tomil::StartTranslation();
  if (start.Arguments.empty()) {
    // Cancelled, the program ends as if it had never been started.
    std::optional<std::string> chosen = tomil::ChooseExportFile();
    if (!chosen) return 0;
    start.Arguments.push_back(std::move(*chosen));
  }
  tomil::TForm1 Form1(std::move(start));
  Form1.show();
  // A window manager activates a new window by itself; a bare X server only when asked.
  Form1.activateWindow();
  const int status = QApplication::exec();
  return status != 0 ? status : Form1.ExitStatus();
}

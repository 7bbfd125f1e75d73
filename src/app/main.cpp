// tomilconv: the converter's window program. It converts the export named by its first argument as
// soon as its window comes up, and ends by itself when the conversion is done.

#include <QApplication>
#include <string>
#include <utility>

#include "app/main_window.h"
#include "app/run_paths.h"
#include "base/translation.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  // The store of a large source is filled faster in huge pages made present ahead.
  tomil::platform::UseHugePages(true);
  // The arguments are taken before Qt sees them: the command line is the converter's, and an
  // argument that happens to look like a Qt option still counts.
  tomil::WindowStart start;
  start.Arguments = tomil::CommandLineArguments(argc, argv);
  QApplication application(argc, argv);
  // After Qt, which sets the whole locale from the environment as it starts.
  tomil::StartTranslation();
  tomil::TForm1 Form1(std::move(start));
  Form1.show();
  // A window manager activates a new window by itself; a bare X server only when asked.
  Form1.activateWindow();
  return QApplication::exec();
}

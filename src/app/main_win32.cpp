// tomilconv.exe: the converter's window program on Windows. It converts the export named by its
// first argument as soon as its window comes up, and ends by itself when the conversion is done.
// Linked as a window program, so no console comes with it.

#include <windows.h>

#include <utility>

#include "app/main_window_win32.h"
#include "app/run_paths.h"
#include "base/translation.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  // The store of a large source is filled faster in huge pages made present ahead.
  tomil::platform::UseHugePages(true);
  tomil::StartTranslation();
  tomil::WindowStart start;
  start.Arguments = tomil::CommandLineArguments(argc, argv);
  tomil::TForm1 Form1(GetModuleHandleW(nullptr), std::move(start));
  return tomil::RunWindow(Form1, SW_SHOWDEFAULT);
}

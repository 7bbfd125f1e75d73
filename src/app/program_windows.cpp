#include <windows.h>

#include "app/run_paths.h"
#include "base/errors.h"
#include "base/translation.h"
#include "text/wide_text.h"

namespace tomil {

std::string ProgramPath() {
  // Long paths need more than MAX_PATH; the buffer grows until the whole path fits.
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD size = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (size == 0) {
      throw Error(Format(Translate("cannot find the program's own file: GetModuleFileNameW "
                                   "failed with error %lu"),
                         GetLastError()));
    }
    if (size < path.size()) {
      path.resize(size);
      return Narrow(path);
    }
    path.resize(path.size() * 2);
  }
}

// The system's own command line, not the C run-time's argv, which holds only what the narrow code
// page can spell.
std::vector<std::string> CommandLineArguments(int /*argc*/, const char* const* /*argv*/) {
  std::vector<std::string> items = SplitWindowsCommandLine(Narrow(GetCommandLineW()));
  if (!items.empty()) items.erase(items.begin());  // the program name
  return items;
}

}  // namespace tomil

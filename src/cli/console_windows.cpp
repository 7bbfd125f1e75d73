/*
 * The Windows console layer: arguments come in as UTF-16 and are narrowed to UTF-8, and text goes
 * out through the console's wide call or, for files and pipes, through the C stream.
 */
#include "cli/console.h"

#include <io.h>
#include <windows.h>

#include "text/wide_text.h"

namespace tomil {

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  int count = 0;
  LPWSTR* items = CommandLineToArgvW(GetCommandLineW(), &count);
  if (items == nullptr) return {argv, argv + argc};
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(Narrow(items[i]));
  LocalFree(items);
  return arguments;
}

bool IsTerminal(std::FILE* stream) { return _isatty(_fileno(stream)) != 0; }

// A console shows UTF-16 whatever its code page; a file or a pipe gets the UTF-8 bytes.
bool WriteText(std::FILE* stream, std::string_view utf8) {
  // Text still in the stream's buffer goes out first, because WriteConsoleW bypasses that buffer
  // and would otherwise overtake it.
  std::fflush(stream);
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode = 0;
  if (handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode)) {
    const std::wstring wide = Widen(utf8);
    DWORD written = 0;
    // A failed console write falls through to the byte path below.
    if (WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr)) {
      return true;
    }
  }
  const bool all = std::fwrite(utf8.data(), 1, utf8.size(), stream) == utf8.size();
  return std::fflush(stream) == 0 && all;
}

void PrepareStandardStreams() {}

}  // namespace tomil

// How long the Windows window program takes to end once it is asked to close during a run: starts
// tomilconv.exe on an export, waits until the output folder holds a number of files, posts WM_CLOSE
// to its window, and times until the caption says it is stopping and until the process has ended.
// Built and run under Wine by bench/stop_latency.
//
//   stop_latency_win32.exe PROGRAM SOURCE OUTPUT_FOLDER FILES
//
// Prints one line: "files_at_close=N caption_ms=T exit_ms=T status=S files_at_end=N".

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The files in folder, by a listing of it.
int CountFiles(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  int count = 0;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) ++count;
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return count;
}

struct Search {
  DWORD process;
  HWND form;
};

BOOL CALLBACK FindForm(HWND window, LPARAM data) {
  auto& search = *reinterpret_cast<Search*>(data);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  if (owner != search.process || std::wstring(name) != L"TForm1") return TRUE;
  search.form = window;
  return FALSE;
}

double MillisecondsSince(const LARGE_INTEGER& start) {
  LARGE_INTEGER now;
  LARGE_INTEGER frequency;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  return 1000.0 * static_cast<double>(now.QuadPart - start.QuadPart) /
         static_cast<double>(frequency.QuadPart);
}

std::wstring CaptionOf(HWND window) {
  wchar_t text[256] = {};
  GetWindowTextW(window, text, 256);
  return text;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: stop_latency_win32 PROGRAM SOURCE OUTPUT_FOLDER FILES\n");
    return 2;
  }
  const std::wstring output = argv[3];
  const int threshold = _wtoi(argv[4]);
  std::wstring line = L"\"" + std::wstring(argv[1]) + L"\" \"" + argv[2] + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &info)) {
    std::fprintf(stderr, "cannot start the program: %lu\n", GetLastError());
    return 1;
  }
  int files = 0;
  while ((files = CountFiles(output)) < threshold &&
         WaitForSingleObject(info.hProcess, 5) == WAIT_TIMEOUT) {
  }
  Search search{info.dwProcessId, nullptr};
  EnumWindows(FindForm, reinterpret_cast<LPARAM>(&search));
  if (search.form == nullptr || WaitForSingleObject(info.hProcess, 0) != WAIT_TIMEOUT) {
    std::fprintf(stderr, "the run ended before the close request: use a larger export\n");
    return 1;
  }
  const std::wstring caption = CaptionOf(search.form);
  LARGE_INTEGER start;
  QueryPerformanceCounter(&start);
  PostMessageW(search.form, WM_CLOSE, 0, 0);
  double caption_ms = -1;
  while (WaitForSingleObject(info.hProcess, 1) == WAIT_TIMEOUT) {
    if (caption_ms < 0 && CaptionOf(search.form) != caption) caption_ms = MillisecondsSince(start);
  }
  const double exit_ms = MillisecondsSince(start);
  DWORD status = 0;
  GetExitCodeProcess(info.hProcess, &status);
  std::printf("files_at_close=%d caption_ms=%.1f exit_ms=%.1f status=%lu files_at_end=%d\n", files,
              caption_ms, exit_ms, status, CountFiles(output));
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return 0;
}

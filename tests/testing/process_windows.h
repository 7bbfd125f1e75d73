#pragma once

// A program started as a script on Windows starts it: a real process with a command line of the
// test's making, whose standard output (and standard error, where asked) the test reads through a
// pipe. Windows only.

#include <windows.h>

#include <filesystem>
#include <string>

namespace tomil::testing {

struct ProcessOutcome {
  DWORD status = 0;
  bool started = false;
  std::string output;  // standard output, and standard error where it was captured
};

enum class ErrorsTo { TheTest, Output };

// Runs command_line in folder (the test's own where it is empty) and waits for its end.
inline ProcessOutcome RunProcess(std::wstring command_line,
                                 const std::filesystem::path& folder = {},
                                 ErrorsTo errors = ErrorsTo::Output) {
  ProcessOutcome outcome;
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, &inherit, 0)) return outcome;
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = write_end;
  startup.hStdError = errors == ErrorsTo::Output ? write_end : GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  const std::wstring where = folder.wstring();
  outcome.started =
      CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                     where.empty() ? nullptr : where.c_str(), &startup, &process) != 0;
  CloseHandle(write_end);
  if (outcome.started) {
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(read_end, buffer, sizeof buffer, &got, nullptr) && got > 0) {
      outcome.output.append(buffer, got);
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &outcome.status);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
  }
  CloseHandle(read_end);
  return outcome;
}

}  // namespace tomil::testing

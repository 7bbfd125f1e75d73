#include "platform/windows_errors.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>

#include "base/system_error_text.h"
#include "base/translation.h"
#include "text/wide_text.h"

namespace tomil::platform {
namespace {

// A Windows error that no errno value stands for travels as one of these, above every errno
// value, so that ErrorText can still word it as the system does.
constexpr int kWindowsErrorBase = 0x10000000;
constexpr DWORD kLargestWindowsError = 0xFFFF;
// ERROR_DISK_QUOTA_EXCEEDED, which the MinGW headers lack.
constexpr DWORD kErrorDiskQuotaExceeded = 1295;

}  // namespace

int ErrnoOfWindowsError(unsigned long error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_PATHNAME:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
      return EACCES;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    // Another program holds the file open without sharing it, or has locked a part of it.
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_BUSY:
    case ERROR_DRIVE_LOCKED:
      return EBUSY;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case kErrorDiskQuotaExceeded:
      return kDiskQuotaExceeded;
    case ERROR_FILE_TOO_LARGE:
      return EFBIG;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_INVALID_NAME:
      return EINVAL;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_DIR_NOT_EMPTY:
      return ENOTEMPTY;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_TOO_MANY_LINKS:
      return EMLINK;
    case ERROR_CANT_RESOLVE_FILENAME:
      return ELOOP;
    case ERROR_CRC:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_IO_DEVICE:
      return EIO;
    default:
      if (error == 0 || error > kLargestWindowsError) return EIO;
      return kWindowsErrorBase + static_cast<int>(error);
  }
}

// In the user's interface language: the language that chose our catalogue.
std::string WindowsErrorText(int value) {
  if (value <= kWindowsErrorBase) return {};
  const auto error = static_cast<DWORD>(value - kWindowsErrorBase);
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (length == 0 || text == nullptr) return Format(Translate("Windows error %d"), error);
  std::wstring words(text, length);
  LocalFree(text);
  std::replace(words.begin(), words.end(), L'\r', L' ');
  std::replace(words.begin(), words.end(), L'\n', L' ');
  while (!words.empty() && (words.back() == L' ' || words.back() == L'.')) words.pop_back();
  return Narrow(words);
}

}  // namespace tomil::platform

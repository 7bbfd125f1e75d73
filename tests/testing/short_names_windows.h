#pragma once

// The 8.3 short names that Windows gives files, for the tests of names that are short names of
// other files. Windows only.

#include <windows.h>

#include <filesystem>
#include <string>

#include "base/utf8_path.h"

namespace tomil::testing {

// The short name of the existing file at path (its last name only), or "" where it has none.
inline std::string ShortNameOf(const std::string& path) {
  wchar_t found[MAX_PATH];
  const DWORD size = GetShortPathNameW(PathFromUtf8(path).c_str(), found, MAX_PATH);
  if (size == 0 || size >= MAX_PATH) return {};
  return Utf8FromPath(std::filesystem::path(std::wstring(found, size)).filename());
}

}  // namespace tomil::testing

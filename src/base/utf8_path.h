#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tomil {

// The converter's paths are UTF-8 text. A std::filesystem::path made from a plain string would
// read it in the system's narrow code page on Windows; made from UTF-8 code units it means the
// same file on every platform.
inline std::filesystem::path PathFromUtf8(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string Utf8FromPath(const std::filesystem::path& path) {
  const std::u8string utf8 = path.u8string();
  return std::string(utf8.begin(), utf8.end());
}

}  // namespace tomil

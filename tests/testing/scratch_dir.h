#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>

#include "base/utf8_path.h"

namespace tomil::testing {

// A fresh folder under the system's temporary folder, removed with everything in it at the end of
// the test.
class ScratchDir {
 public:
  ScratchDir() {
    std::random_device random;
    const std::filesystem::path temporary = std::filesystem::temp_directory_path();
    // create_directory says whether it made the folder, so a name taken by another test is skipped.
    do {
      path_ = temporary / ("tomil-test-" + std::to_string(random()));
    } while (!std::filesystem::create_directory(path_));
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // The folder as UTF-8 text with a trailing "/", the form OutputDir takes.
  std::string Dir() const { return Utf8FromPath(path_) + "/"; }
  std::string File(std::string_view name) const { return Utf8FromPath(path_ / PathFromUtf8(name)); }

  // Writes bytes to name (creating folders on the way) and returns its path.
  std::string Write(std::string_view name, std::string_view bytes) const {
    std::filesystem::path file = path_ / PathFromUtf8(name);
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<long>(bytes.size()));
    return Utf8FromPath(file);
  }

 private:
  std::filesystem::path path_;
};

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The converter's paths are UTF-8 text, which a plain string would not mean on Windows.
inline std::string ReadFile(const std::string& utf8_path) {
  return ReadFile(PathFromUtf8(utf8_path));
}

}  // namespace tomil::testing

#include "cli/prune.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "support/errors.h"
#include "support/platform.h"
#include "support/utf8_path.h"

namespace tomil {
namespace {

bool LooksLikeAnOutput(const std::string& name) {
  const std::string key = platform::FileNameKey(name);
  return key.ends_with(platform::FileNameKey(".xml")) ||
         key.starts_with(platform::FileNameKey("p_"));
}

bool IsTheSource(const std::filesystem::path& file, const std::string& source) {
  std::error_code error;
  return std::filesystem::equivalent(file, PathFromUtf8(source), error);
}

}  // namespace

std::vector<std::string> StaleOutputs(const std::string& output_dir,
                                      const std::unordered_set<std::string>& written,
                                      const std::string& source) {
  std::vector<std::string> stale;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(PathFromUtf8(output_dir), error)) {
    const std::string name = Utf8FromPath(entry.path().filename());
    const std::string path = output_dir + name;
    std::error_code status_error;
    if (!entry.is_regular_file(status_error) || entry.is_symlink(status_error)) continue;
    if (!LooksLikeAnOutput(name) || written.contains(platform::FileNameKey(path))) continue;
    if (IsTheSource(entry.path(), source)) continue;
    stale.push_back(path);
  }
  if (error) throw FileError("cannot list " + output_dir + ": " + error.message());
  std::sort(stale.begin(), stale.end());
  return stale;
}

}  // namespace tomil

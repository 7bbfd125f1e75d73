#include "cli/cli_paths.h"

#include "output/output_paths.h"
#include "platform/platform.h"

namespace tomil {
namespace {

// One past the last delimiter of the folder part; 0 when the path is all file name.
std::size_t FolderLength(const std::string& path) {
  for (std::size_t end = path.size(); end > 0; --end) {
    if (platform::IsFolderDelimiter(path[end - 1])) return end;
  }
  return 0;
}

}  // namespace

CliPaths DeriveCliPaths(const std::string& source, const std::optional<std::string>& output_dir) {
  const std::size_t folder_length = FolderLength(source);
  CliPaths paths;
  paths.SourcePath = source;
  paths.OutputDir = output_dir ? *output_dir : source.substr(0, folder_length) + "temp";
  if (paths.OutputDir.empty() || !platform::IsFolderDelimiter(paths.OutputDir.back())) {
    paths.OutputDir += platform::FolderSeparator();
  }
  paths.SummaryPath = paths.OutputDir + source.substr(folder_length);
  CheckOutputPaths(paths.OutputDir, paths.SummaryPath);
  return paths;
}

}  // namespace tomil

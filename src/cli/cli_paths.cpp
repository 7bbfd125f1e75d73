#include "cli/cli_paths.h"

#include <filesystem>

namespace tomil {

CliPaths DeriveCliPaths(const std::string& source, const std::optional<std::string>& output_dir) {
  const std::filesystem::path source_path(source);
  CliPaths paths;
  paths.SourcePath = source;
  if (output_dir) {
    paths.OutputDir = *output_dir;
  } else {
    const std::string folder = source_path.parent_path().string();
    paths.OutputDir = folder.empty() ? "temp" : folder + "/temp";
  }
  if (paths.OutputDir.empty() || paths.OutputDir.back() != '/') paths.OutputDir += '/';
  paths.SummaryPath = paths.OutputDir + source_path.filename().string();
  return paths;
}

}  // namespace tomil

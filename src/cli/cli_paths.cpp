#include "cli/cli_paths.h"

#include "output/output_paths.h"
#include "platform/platform.h"

namespace tomil {

CliPaths DeriveCliPaths(const std::string& source, const std::optional<std::string>& output_dir) {
  const std::size_t folder_length = platform::FolderPartLength(source);
  CliPaths paths;
  paths.SourcePath = source;
  paths.OutputDir = output_dir ? *output_dir : source.substr(0, folder_length) + "temp";
  if (paths.OutputDir.empty() || !platform::IsFolderDelimiter(paths.OutputDir.back())) {
    paths.OutputDir += platform::FolderSeparator();
  }
  paths.SummaryPath = platform::JoinPath(paths.OutputDir, source.substr(folder_length));
  CheckOutputPaths(paths.OutputDir, paths.SummaryPath);
  return paths;
}

}  // namespace tomil

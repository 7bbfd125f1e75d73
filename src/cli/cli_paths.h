#pragma once

#include <optional>
#include <string>

namespace tomil {

struct CliPaths {
  std::string SourcePath;
  std::string SummaryPath;
  std::string OutputDir;  // ends with a folder delimiter
};

// The paths of a command-line run: the source as given; the output folder is the one given, or
// the folder "temp" beside the source; the summary goes there under the source's file name.
// Fails with FileError when the platform cannot take the output paths (see CheckOutputPaths).
CliPaths DeriveCliPaths(const std::string& source, const std::optional<std::string>& output_dir);

}  // namespace tomil

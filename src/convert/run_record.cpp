#include "convert/run_record.h"

#include <algorithm>

#include "support/output_record.h"
#include "support/platform.h"

namespace tomil {
namespace {

std::string RecordPath(const ConversionState& state) {
  return OutputRecordPath(state.OutputDir, SummaryName(state));
}

// Only a regular file, never a link or a folder of that name, counts as the run's output.
bool IsRegularFileAt(const std::string& path) {
  const int fd = platform::OpenRegularFile(path);
  if (fd >= 0) platform::Close(fd);
  return fd >= 0;
}

// The recorded files that this run did not write and that are still there.
std::vector<std::string> RecordedElsewhere(const ConversionState& state) {
  std::vector<std::string> names;
  if (!state.Files.Recorded) return names;
  for (const std::string& name : *state.Files.Recorded) {
    const std::string path = state.OutputDir + name;
    if (!state.Files.Names.contains(platform::FileNameKey(path)) && IsRegularFileAt(path)) {
      names.push_back(name);
    }
  }
  return names;
}

}  // namespace

std::string SummaryName(const ConversionState& state) {
  std::size_t start = state.SummaryPath.size();
  while (start > 0 && !platform::IsFolderDelimiter(state.SummaryPath[start - 1])) --start;
  return state.SummaryPath.substr(start);
}

void ReadRecordedOutputs(ConversionState& state) {
  state.Files.Recorded = ReadOutputRecord(RecordPath(state));
}

void RecordOutputs(const ConversionState& state) {
  std::vector<std::string> names = RecordedElsewhere(state);
  for (const auto& [key, writer] : state.Files.Names) {
    names.push_back(writer.path.substr(state.OutputDir.size()));
  }
  WriteOutputRecord(RecordPath(state), SummaryName(state), std::move(names));
}

std::vector<std::string> StaleOutputs(const ConversionState& state) {
  std::vector<std::string> paths;
  for (const std::string& name : RecordedElsewhere(state)) paths.push_back(state.OutputDir + name);
  std::sort(paths.begin(), paths.end());
  return paths;
}

}  // namespace tomil

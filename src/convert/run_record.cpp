#include "convert/run_record.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <unordered_set>

#include "base/utf8_path.h"
#include "output/output_record.h"
#include "output/own_files.h"
#include "platform/platform.h"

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
std::vector<std::string> RecordedElsewhere(const ConversionState& state, const OutputFiles& files) {
  std::vector<std::string> names;
  if (!files.Recorded) return names;
  for (const std::string& name : *files.Recorded) {
    if (!files.Names.contains(platform::FileNameKey(name)) &&
        IsRegularFileAt(state.OutputDir + name)) {
      names.push_back(name);
    }
  }
  return names;
}

// The files that the records of the folder's other exports name: a file that two exports wrote
// (a person of one id in both) may hold the other export's bytes now, and is not this one's to
// remove.
std::unordered_set<std::string> NamedByOtherRecords(const ConversionState& state) {
  std::unordered_set<std::string> names;
  const std::string own = platform::FileNameKey(RecordPath(state).substr(state.OutputDir.size()));
  std::error_code error;
  for (const auto& entry :
       std::filesystem::directory_iterator(PathFromUtf8(state.OutputDir), error)) {
    const std::string record = Utf8FromPath(entry.path().filename());
    if (!IsRecordName(record) || platform::FileNameKey(record) == own) continue;
    for (const std::string& name :
         ReadOutputRecord(state.OutputDir + record).value_or(std::vector<std::string>())) {
      names.insert(platform::FileNameKey(name));
    }
  }
  return names;
}

}  // namespace

std::string SummaryName(const ConversionState& state) {
  return std::string(platform::FileNamePart(state.SummaryPath));
}

void ReadRecordedOutputs(const ConversionState& state, OutputFiles& files) {
  files.Recorded = ReadOutputRecord(RecordPath(state));
}

void RecordOutputs(const ConversionState& state, const OutputFiles& files) {
  std::vector<std::string> names = RecordedElsewhere(state, files);
  for (const auto& [key, writer] : files.Names) {
    names.push_back(writer.name);
  }
  WriteOutputRecord(RecordPath(state), SummaryName(state), std::move(names));
}

std::vector<std::string> StaleOutputs(const ConversionState& state, const OutputFiles& files) {
  const std::unordered_set<std::string> others = NamedByOtherRecords(state);
  std::vector<std::string> paths;
  for (const std::string& name : RecordedElsewhere(state, files)) {
    if (!others.contains(platform::FileNameKey(name))) paths.push_back(state.OutputDir + name);
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

}  // namespace tomil

#include "convert/run_record.h"

#include <algorithm>
#include <functional>
#include <unordered_set>

#include "base/keyed_hash.h"
#include "output/output_record.h"
#include "output/own_files.h"
#include "platform/platform.h"

namespace tomil {
namespace {

// Names of files, which the source chose: hashed under the process's key.
using NameSet = std::unordered_set<std::string, KeyedHash, std::equal_to<>>;

std::string RecordPath(const ConversionState& state) {
  return OutputRecordPath(state.OutputDir, SummaryName(state));
}

// Only a regular file, never a link or a folder of that name, counts as the run's output.
bool IsRegularFileAt(Env& env, const std::string& path) {
  const int fd = env.OpenRegularFile(path);
  if (fd >= 0) env.Close(fd);
  return fd >= 0;
}

// The recorded files that this run did not write and that are still there.
std::vector<std::string> RecordedElsewhere(Env& env, const ConversionState& state,
                                           const OutputFiles& files) {
  std::vector<std::string> names;
  if (!files.Recorded) return names;
  for (const std::string& name : *files.Recorded) {
    if (!files.Names.Contains(name) && IsRegularFileAt(env, state.OutputDir + name)) {
      names.push_back(name);
    }
  }
  return names;
}

// The files that the records of the folder's other exports name: a file that two exports wrote
// (a person of one id in both) may hold the other export's bytes now, and is not this one's to
// remove.
NameSet NamedByOtherRecords(Env& env, const ConversionState& state) {
  NameSet names;
  const std::string own = platform::FileNameKey(RecordPath(state).substr(state.OutputDir.size()));
  std::vector<std::string> listed;
  env.ListFolder(state.OutputDir, listed);
  for (const std::string& record : listed) {
    if (!IsRecordName(record) || platform::FileNameKey(record) == own) continue;
    for (const std::string& name :
         ReadOutputRecord(env, state.OutputDir + record).value_or(std::vector<std::string>())) {
      names.insert(platform::FileNameKey(name));
    }
  }
  return names;
}

}  // namespace

std::string SummaryName(const ConversionState& state) {
  return std::string(platform::FileNamePart(state.SummaryPath));
}

void ReadRecordedOutputs(Env& env, const ConversionState& state, OutputFiles& files) {
  files.Recorded = ReadOutputRecord(env, RecordPath(state));
}

void RecordOutputs(Env& env, const ConversionState& state, const OutputFiles& files) {
  const std::vector<std::string> elsewhere = RecordedElsewhere(env, state, files);
  std::vector<std::string_view> names = files.Names.Names();
  names.insert(names.end(), elsewhere.begin(), elsewhere.end());
  WriteOutputRecord(env, RecordPath(state), SummaryName(state), std::move(names));
}

std::vector<std::string> StaleOutputs(Env& env, const ConversionState& state,
                                      const OutputFiles& files) {
  const NameSet others = NamedByOtherRecords(env, state);
  std::vector<std::string> paths;
  for (const std::string& name : RecordedElsewhere(env, state, files)) {
    if (!others.contains(platform::FileNameKey(name))) paths.push_back(state.OutputDir + name);
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

}  // namespace tomil

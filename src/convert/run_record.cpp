#include "convert/run_record.h"

#include <cerrno>

#include "base/translation.h"
#include "output/own_files.h"
#include "platform/platform.h"

namespace tomil {
namespace {

// What the regular file name is now (never a link or a folder of that name): nothing where there
// is none.
std::optional<platform::FileStamp> StampAt(Env& env, const Folder& folder,
                                           const std::string& name) {
  const int fd = env.OpenRegularFile(folder, name);
  if (fd < 0) return std::nullopt;
  platform::FileStamp stamp;
  const bool known = env.StampOf(fd, stamp);
  env.Close(fd);
  if (!known) return platform::FileStamp{};
  return stamp;
}

// Sorts one recorded file into earlier: gone, still as recorded, or kept and why.
void Check(Env& env, const Folder& folder, const std::optional<platform::FileIdentity>& source,
           const RecordedFile& file, EarlierOutputs& earlier) {
  const std::string path = folder.PathOf(file.name);
  const std::optional<platform::FileStamp> now = StampAt(env, folder, file.name);
  if (!now) return;
  if (source && now->identity == *source) {
    earlier.kept.push_back(Format(Translate("%s kept: it is the source of this conversion"), path));
  } else if (!file.stamp.Known()) {
    earlier.kept.push_back(Format(
        Translate("%s kept: recorded by an earlier version, which kept no identity of the file"),
        path));
  } else if (!(*now == file.stamp)) {
    earlier.kept.push_back(Format(Translate("%s kept: changed since the run that wrote it"), path));
  } else {
    earlier.unchanged.push_back(file);
  }
}

}  // namespace

std::string SummaryName(const ConversionState& state) {
  return std::string(platform::FileNamePart(state.SummaryPath));
}

void ReadRecordedOutputs(Env& env, const Folder& folder, const ConversionState& state,
                         OutputFiles& files) {
  files.Recorded = ReadOutputRecord(env, folder, RecordName(SummaryName(state)));
}

EarlierOutputs CheckEarlierOutputs(Env& env, const Folder& folder, const ConversionState& state,
                                   const OutputFiles& files, const std::atomic<bool>* stop) {
  EarlierOutputs earlier;
  if (files.Recorded.state != OutputRecord::State::Read) return earlier;
  std::optional<platform::FileIdentity> source;
  if (platform::FileIdentity identity; env.IdentityOf(state.SourcePath, identity)) {
    source = identity;
  }
  for (const RecordedFile& file : files.Recorded.files) {
    if (files.Names.Contains(file.name)) continue;
    if (stop != nullptr && *stop) {
      earlier.unchecked.push_back(file);
    } else {
      Check(env, folder, source, file, earlier);
    }
  }
  return earlier;
}

void RecordOutputs(Env& env, const Folder& folder, const ConversionState& state,
                   const OutputFiles& files, const std::vector<RecordedFile>& earlier) {
  if (files.Recorded.state == OutputRecord::State::Unreadable) return;
  const std::vector<std::string_view> names = files.Names.Names();
  std::vector<FileToRecord> recorded;
  recorded.reserve(names.size() + earlier.size());
  for (std::uint32_t number = 0; number < names.size(); ++number) {
    recorded.push_back({names[number], files.Stamps.Of(number)});
  }
  for (const RecordedFile& file : earlier) recorded.push_back({file.name, file.stamp});
  WriteOutputRecord(env, folder, SummaryName(state), std::move(recorded));
}

void RecordOutputs(Env& env, const Folder& folder, const ConversionState& state,
                   const OutputFiles& files) {
  RecordOutputs(env, folder, state, files,
                CheckEarlierOutputs(env, folder, state, files, nullptr).unchanged);
}

std::optional<std::unordered_set<std::string>> NamedByOtherRecords(Env& env, const Folder& folder,
                                                                   const ConversionState& state,
                                                                   std::string& problem) {
  std::unordered_set<std::string> names;
  const std::string own = platform::FileNameKey(RecordName(SummaryName(state)));
  std::vector<std::string> listed;
  if (env.ListFolder(folder, listed) != 0) {
    problem = Format(Translate("cannot read the folder %1$s: %2$s"), folder.Path(),
                     platform::ErrorText(errno));
    return std::nullopt;
  }
  for (const std::string& name : listed) {
    if (!IsRecordName(name) || platform::FileNameKey(name) == own) continue;
    const OutputRecord other = ReadOutputRecord(env, folder, name);
    if (other.state != OutputRecord::State::Read) {
      problem = other.problem;
      return std::nullopt;
    }
    for (const RecordedFile& file : other.files) names.insert(platform::FileNameKey(file.name));
  }
  return names;
}

}  // namespace tomil

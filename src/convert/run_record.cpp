#include "convert/run_record.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <numeric>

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

// Whether this run wrote the file name: by that name, or, where it may be a short name of another
// (Windows), by the file's own name, which the pass noted the file by.
bool WrittenByThisRun(const OutputFiles& files, const Folder& folder, const std::string& name) {
  if (files.Names.Contains(name)) return true;
  if (!platform::MayBeShortName(name)) return false;
  const std::optional<std::string> own = platform::LongName(folder.PathOf(name));
  return own && files.Names.Contains(*own);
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
    if (WrittenByThisRun(files, folder, file.name)) continue;
    if (stop != nullptr && *stop) {
      earlier.unchecked.push_back(file);
    } else {
      Check(env, folder, source, file, earlier);
    }
  }
  return earlier;
}

namespace {

// The record of this run's files (only those put in place: with a stamp, where placed_only) and
// the earlier ones, in the order of their names.
void WriteRecord(Env& env, const Folder& folder, const ConversionState& state,
                 const OutputFiles& files, const std::vector<RecordedFile>& earlier,
                 bool placed_only) {
  if (files.Recorded.state == OutputRecord::State::Unreadable) return;
  // This run's files, numbered as the pass numbered them, then the earlier ones.
  const std::vector<std::string_view> names = files.Names.Names();
  const auto name_of = [&](std::uint32_t file) {
    return file < names.size() ? names[file] : std::string_view(earlier[file - names.size()].name);
  };
  const auto stamp_of = [&](std::uint32_t file) {
    return file < names.size() ? files.Stamps.Of(file) : earlier[file - names.size()].stamp;
  };
  std::vector<std::uint32_t> order(names.size() + earlier.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(),
            [&](std::uint32_t a, std::uint32_t b) { return name_of(a) < name_of(b); });
  OutputRecordWriter record(env, folder, SummaryName(state));
  std::optional<std::string_view> added;
  for (const std::uint32_t file : order) {
    if (placed_only && file < names.size() && !stamp_of(file).Known()) continue;
    if (added && name_of(file) == *added) continue;
    record.Add(name_of(file), stamp_of(file));
    added = name_of(file);
  }
  record.Commit();
}

}  // namespace

void RecordOutputs(Env& env, const Folder& folder, const ConversionState& state,
                   const OutputFiles& files, const std::vector<RecordedFile>& earlier) {
  WriteRecord(env, folder, state, files, earlier, false);
}

void RecordOutputs(Env& env, const Folder& folder, const ConversionState& state,
                   const OutputFiles& files) {
  RecordOutputs(env, folder, state, files,
                CheckEarlierOutputs(env, folder, state, files, nullptr).unchanged);
}

void RecordStoppedOutputs(Env& env, const Folder& folder, const ConversionState& state,
                          const OutputFiles& files) {
  NameSet placed;
  const std::vector<std::string_view> names = files.Names.Names();
  for (std::uint32_t file = 0; file < names.size(); ++file) {
    if (files.Stamps.Of(file).Known()) placed.insert(platform::FileNameKey(names[file]));
  }
  if (placed.empty()) return;  // the record there, if any, is as true as before
  std::vector<RecordedFile> earlier;
  if (files.Recorded.state == OutputRecord::State::Read) {
    for (const RecordedFile& file : files.Recorded.files) {
      if (!placed.contains(platform::FileNameKey(file.name))) earlier.push_back(file);
    }
  }
  WriteRecord(env, folder, state, files, earlier, true);
}

std::optional<NameSet> NamedByOtherRecords(Env& env, const Folder& folder,
                                           const ConversionState& state, std::string& problem) {
  NameSet names;
  const std::string own = platform::FileNameKey(RecordName(SummaryName(state)));
  std::vector<std::string> listed;
  if (env.ListFolder(folder, listed) != 0) {
    problem = Format(Translate("cannot read the folder %1$s: %2$s"), folder.Path(),
                     platform::ErrorText(errno));
    return std::nullopt;
  }
  for (const std::string& name : listed) {
    if (!IsRecordName(name) || platform::FileNameKey(name) == own) continue;
    const OutputRecord other = ReadOutputRecord(env, folder, name, RecordOwner::Anyone);
    if (other.state != OutputRecord::State::Read) {
      problem = other.problem;
      return std::nullopt;
    }
    for (const RecordedFile& file : other.files) names.insert(platform::FileNameKey(file.name));
  }
  return names;
}

}  // namespace tomil

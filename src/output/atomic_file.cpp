#include "output/atomic_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

#include "base/errors.h"
#include "base/translation.h"
#include "output/own_files.h"
#include "platform/platform.h"

namespace tomil {
namespace {

using Step = OutputFileError::Step;

// The most of an earlier file read at once to compare it with new bytes: small enough to stay in
// cache. It grows with what is compared, up to this size: reserved whole for every file, its
// release would make the C library tidy its small free blocks, file after file.
constexpr std::size_t kCompareSize = 64 * 1024;

// Temporary names are unique within the process by a counter and across processes by the pid.
std::string TemporaryName() {
  static unsigned long counter = 0;
  // Asked once: a system call per file adds up over tens of thousands of files. A forked child
  // would share the prefix, and creating exclusively then simply moves on to the next number.
  static const std::string prefix =
      std::string(kTemporaryStart) + std::to_string(platform::ProcessId()) + "-";
  return prefix + std::to_string(++counter) + std::string(kTemporaryEnd);
}

}  // namespace

AtomicFile::AtomicFile(Env& env, const Folder& folder, std::string name, Earlier known)
    : env_(env),
      folder_(folder),
      name_(std::move(name)),
      target_(folder.PathOf(name_)),
      earlier_none_(known == Earlier::None) {
  platform::CheckPathLimits(target_);
  if (known == Earlier::Unknown) earlier_ = env_.OpenRegularFile(folder_, name_);
  if (earlier_ >= 0 && !env_.StampOf(earlier_, earlier_stamp_)) CloseEarlier();
  if (earlier_ < 0) CreateTemporary(false);
}

AtomicFile::AtomicFile(Env& env, const Folder& folder, std::string name, UnnamedFile written)
    : env_(env),
      folder_(folder),
      name_(std::move(name)),
      target_(folder.PathOf(name_)),
      earlier_none_(true) {
  platform::CheckPathLimits(target_);
  stamp_ = written.Stamp();
  fd_ = written.Release();
}

AtomicFile::~AtomicFile() { Discard(); }

// Where nothing is at the target, the new file is made without a name and given the target's name
// once complete: it is never seen under another name, and the folder changes once, not twice (the
// greater part of the cost of a small file). Where something is there (a replace), or the platform
// has no unnamed files, it is made under a temporary name and renamed over the target.
void AtomicFile::CreateTemporary(bool target_exists) {
  if (!target_exists) fd_ = env_.CreateUnnamed(folder_);
  if (fd_ < 0) {
    TakeTemporaryName([this](const std::string& candidate) {
      fd_ = env_.CreateExclusive(folder_, candidate);
      return fd_ >= 0;
    });
  }
}

template <typename MakeAt>
void AtomicFile::TakeTemporaryName(MakeAt make_at) {
  for (int attempt = 0; temporary_.empty(); ++attempt) {
    std::string candidate = TemporaryName();
    if (make_at(candidate)) {
      temporary_ = std::move(candidate);
    } else if (errno != EEXIST || attempt == 100) {
      Fail(Step::Create, errno);
    }
  }
}

bool AtomicFile::Comparing() const { return earlier_ >= 0 && fd_ < 0; }

// Reads the earlier file on as far as the bytes go; true while it holds exactly them.
bool AtomicFile::EarlierContinuesWith(std::string_view bytes) {
  // As large as the bytes need, up to its limit: most files are a few kilobytes.
  if (compared_.size() < std::min(bytes.size(), kCompareSize)) {
    compared_.resize(std::min(bytes.size(), kCompareSize));
  }
  while (!bytes.empty()) {
    const std::size_t want = std::min(bytes.size(), compared_.size());
    std::size_t got = 0;
    while (got < want) {
      const long read = env_.Read(earlier_, compared_.data() + got, want - got);
      if (read < 0 && errno == EINTR) continue;
      if (read <= 0) return false;  // shorter, or unreadable: written anew
      got += static_cast<std::size_t>(read);
    }
    if (std::memcmp(compared_.data(), bytes.data(), want) != 0) return false;
    bytes.remove_prefix(want);
  }
  return true;
}

// The new file differs from the earlier one after all: it is written to a temporary file after
// all, starting with the bytes both share, read back from the earlier file unless that changed
// in the meantime.
void AtomicFile::Diverge() {
  CreateTemporary(true);
  platform::FileStamp now;
  if (!env_.StampOf(earlier_, now) || !(now == earlier_stamp_) || env_.Rewind(earlier_) != 0) {
    Discard();
    throw FileError(
        Format(Translate("cannot write %s: it was changed by someone else meanwhile"), target_));
  }
  for (std::uint64_t left = matched_; left > 0;) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(left, compared_.size()));
    const long read = env_.Read(earlier_, compared_.data(), want);
    if (read < 0 && errno == EINTR) continue;
    if (read <= 0) Fail(Step::ReadBack, read < 0 ? errno : EIO);
    WriteAll(std::string_view(compared_.data(), static_cast<std::size_t>(read)));
    left -= static_cast<std::uint64_t>(read);
  }
  CloseEarlier();
}

void AtomicFile::CloseEarlier() noexcept {
  if (earlier_ >= 0) env_.Close(earlier_);
  earlier_ = -1;
}

void AtomicFile::Write(std::string_view bytes) {
  if (Comparing()) {
    if (EarlierContinuesWith(bytes)) {
      matched_ += bytes.size();
      return;
    }
    Diverge();
  }
  WriteAll(bytes);
}

void AtomicFile::WriteAll(std::string_view bytes) {
  if (!tomil::WriteAll(env_, fd_, bytes)) Fail(Step::Write, errno);
}

bool AtomicFile::Commit() {
  if (Comparing()) {
    char beyond = 0;
    if (env_.Read(earlier_, &beyond, 1) == 0) {
      stamp_ = earlier_stamp_;
      CloseEarlier();  // the earlier file holds exactly these bytes: it stays as it is
      KeepSpelling();
      return false;
    }
    Diverge();
  }
  // Taken before the file is closed, unless the thread that wrote it whole took it: nothing writes
  // to it after this run's last write. Renaming and linking change neither the file nor its time.
  if (!stamp_.Known() && !env_.StampOf(fd_, stamp_)) stamp_ = {};
  if (temporary_.empty() && LinkedAtTarget()) return true;
  const int fd = std::exchange(fd_, -1);
  if (env_.Close(fd) != 0) Fail(Step::Write, errno);
  if (env_.Rename(folder_, temporary_, name_) != 0) Fail(Step::Replace, errno);
  temporary_.clear();
  // Where no file of the name was there, in any case, the rename gave it the spelling written: the
  // look at the folder that KeepSpelling costs would find nothing to mend.
  if (!earlier_none_) KeepSpelling();
  return true;
}

// The target under its name as written, should an earlier file of that name in other case have
// kept its own spelling (Windows).
void AtomicFile::KeepSpelling() {
  if (env_.SpellAsWritten(folder_, name_) != 0) Fail(Step::Rename, errno);
}

// Gives the unnamed file the target's name: true when done. Should something have taken that name
// meanwhile, the file takes a temporary name instead and replaces it like any other: false.
bool AtomicFile::LinkedAtTarget() {
  if (env_.Link(fd_, folder_, name_) != 0) {
    if (errno != EEXIST) Fail(Step::Replace, errno);
    TakeTemporaryName(
        [this](const std::string& candidate) { return env_.Link(fd_, folder_, candidate) == 0; });
    return false;
  }
  const int fd = std::exchange(fd_, -1);
  if (env_.Close(fd) != 0) {
    // The bytes may not all have reached the file: it goes again, and the target has no file, as
    // before.
    const int error = errno;
    env_.Remove(folder_, name_);
    Fail(Step::Write, error);
  }
  return true;
}

void AtomicFile::Discard() noexcept {
  int saved_errno = errno;
  CloseEarlier();
  if (fd_ >= 0) env_.Close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) env_.Remove(folder_, temporary_);
  temporary_.clear();
  errno = saved_errno;
}

namespace {

// The whole message for each step at which a write fails.
const char* FailureMessage(OutputFileError::Step step) {
  switch (step) {
    case OutputFileError::Step::Create:
      return Translate("cannot create %1$s: %2$s");
    case OutputFileError::Step::ReadBack:
      return Translate("cannot read back %1$s: %2$s");
    case OutputFileError::Step::Replace:
      return Translate("cannot replace %1$s: %2$s");
    case OutputFileError::Step::Rename:
      return Translate("cannot rename %1$s: %2$s");
    case OutputFileError::Step::Write:
      break;
  }
  return Translate("cannot write %1$s: %2$s");
}

}  // namespace

void AtomicFile::Fail(OutputFileError::Step step, int error) {
  Discard();
  const std::string reason = platform::ErrorText(error);
  throw OutputFileError(step, Format(FailureMessage(step), target_, reason), reason);
}

FilePutInPlace CommitFile(AtomicFile& file) {
  const bool written = file.Commit();
  return {written, file.Stamp()};
}

FilePutInPlace WriteFileAtomically(Env& env, const Folder& folder, const std::string& name,
                                   std::string_view bytes, AtomicFile::Earlier known) {
  AtomicFile file(env, folder, name, known);
  file.Write(bytes);
  return CommitFile(file);
}

}  // namespace tomil

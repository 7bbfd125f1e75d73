#include "output/output_folder_lock.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "base/errors.h"
#include "base/translation.h"
#include "base/utf8_path.h"
#include "output/atomic_file.h"
#include "output/own_files.h"
#include "platform/platform.h"

namespace tomil {
namespace {

// What became of an attempt to take a folder: the lock's descriptor, or why there is none.
struct Attempt {
  std::string lock_path;
  int fd = -1;
  // There is no folder to take: nothing is there, or something else.
  bool no_folder = false;
  std::string reason;
};

// A lock file that another user made could be held by that user at will, keeping every run out.
std::string AnotherUsersLock(const std::string& lock_path) {
  const std::string owner = platform::FileOwnerName(lock_path);
  if (owner.empty()) {
    return Format(Translate("the lock file %s belongs to another user; remove it if no conversion "
                            "is running there, or ask its owner"),
                  lock_path);
  }
  return Format(Translate("the lock file %1$s belongs to another user (%2$s); remove it if no "
                          "conversion is running there, or ask its owner"),
                lock_path, owner);
}

// What to tell the user when the lock file cannot be taken for a reason of its own; empty when the
// reason is the folder's (one that cannot be written into, say).
std::string LockProblem(const std::string& lock_path, int error) {
  switch (error) {
    case EBUSY:
      return Translate("another conversion is writing there; run again when it has finished");
    case ELOOP:
      return Format(
          Translate(
              "the lock file %s is a link, which no conversion makes; remove it and run again"),
          lock_path);
    case EISDIR:
      return Format(Translate("a folder is where the lock file %s goes; remove it and run again"),
                    lock_path);
    case EINVAL:
      return Format(Translate("something other than a file is where the lock file %s goes; remove "
                              "it and run again"),
                    lock_path);
    case EPERM:
      return AnotherUsersLock(lock_path);
    case EACCES: {
      std::error_code ignored;
      if (!std::filesystem::exists(
              std::filesystem::symlink_status(PathFromUtf8(lock_path), ignored)))
        return {};
      return Format(Translate("the lock file %1$s cannot be opened (%2$s); remove it if no "
                              "conversion is running there"),
                    lock_path, std::strerror(error));
    }
    default:
      return {};
  }
}

Attempt TryToTake(Env& env, const std::string& folder) {
  Attempt attempt;
  std::filesystem::path path = PathFromUtf8(folder);
  // "file/" would not even exist; "file" exists and is no folder, which is what to say.
  if (!path.has_filename()) path = path.parent_path();
  std::error_code error;
  if (!std::filesystem::exists(path, error)) {
    attempt.no_folder = true;
    attempt.reason = Translate("the folder does not exist");
  } else if (!std::filesystem::is_directory(path, error)) {
    attempt.no_folder = true;
    attempt.reason = Translate("it is not a folder");
  } else {
    const bool delimited = !folder.empty() && platform::IsFolderDelimiter(folder.back());
    attempt.lock_path =
        folder + (delimited ? "" : std::string(1, platform::FolderSeparator())) + kLockFileName;
    attempt.fd = env.TakeLock(attempt.lock_path);
    if (attempt.fd < 0) {
      const int failure = errno;
      attempt.reason = LockProblem(attempt.lock_path, failure);
      if (attempt.reason.empty()) attempt.reason = std::strerror(failure);
    }
  }
  return attempt;
}

[[noreturn]] void Refuse(const std::string& folder, const Attempt& attempt) {
  throw FileError(Format(Translate("cannot write into %1$s: %2$s"), folder, attempt.reason));
}

void RemoveLeftovers(Env& env, const std::string& folder) {
  std::vector<std::string> names;
  env.ListFolder(folder, names);
  const bool delimited = !folder.empty() && platform::IsFolderDelimiter(folder.back());
  for (const std::string& name : names) {
    if (IsTemporaryName(name)) {
      env.Remove(folder + (delimited ? "" : std::string(1, platform::FolderSeparator())) + name);
    }
  }
}

}  // namespace

std::unique_ptr<OutputFolderLock> OutputFolderLock::Take(Env& env, const std::string& folder) {
  const Attempt attempt = TryToTake(env, folder);
  if (attempt.fd < 0) Refuse(folder, attempt);
  RemoveLeftovers(env, folder);
  return std::unique_ptr<OutputFolderLock>(
      new OutputFolderLock(env, attempt.lock_path, attempt.fd));
}

std::unique_ptr<OutputFolderLock> OutputFolderLock::TakeIfThere(Env& env,
                                                                const std::string& folder) {
  const Attempt attempt = TryToTake(env, folder);
  if (attempt.no_folder) return nullptr;
  if (attempt.fd < 0) Refuse(folder, attempt);
  RemoveLeftovers(env, folder);
  return std::unique_ptr<OutputFolderLock>(
      new OutputFolderLock(env, attempt.lock_path, attempt.fd));
}

OutputFolderLock::~OutputFolderLock() { env_.ReleaseLock(path_, fd_); }

bool HoldsOutput(Env& env, const std::string& folder) {
  std::vector<std::string> names;
  if (env.ListFolder(folder, names) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return true;
    throw FileError(
        Format(Translate("cannot read the folder %1$s: %2$s"), folder, platform::ErrorText(errno)));
  }
  for (const std::string& name : names) {
    if (!IsReservedName(name)) return true;
  }
  return false;
}

}  // namespace tomil

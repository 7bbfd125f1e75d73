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
std::string AnotherUsersLock(const Folder& folder, const std::string& lock_path) {
  const std::string owner = platform::FileOwnerName(folder, kLockFileName);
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
std::string LockProblem(const Folder& folder, const std::string& lock_path, int error) {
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
      return AnotherUsersLock(folder, lock_path);
    case EACCES: {
      std::error_code ignored;
      if (!std::filesystem::exists(
              std::filesystem::symlink_status(PathFromUtf8(lock_path), ignored)))
        return {};
      return Format(Translate("the lock file %1$s cannot be opened (%2$s); remove it if no "
                              "conversion is running there"),
                    lock_path, platform::ErrorText(error));
    }
    default:
      return {};
  }
}

Attempt TryToTake(Env& env, const Folder& folder) {
  Attempt attempt;
  if (!folder.IsOpen()) {
    attempt.no_folder = folder.Error() == ENOENT || folder.Error() == ENOTDIR;
    attempt.reason = folder.Error() == ENOENT    ? Translate("the folder does not exist")
                     : folder.Error() == ENOTDIR ? Translate("it is not a folder")
                                                 : platform::ErrorText(folder.Error());
    return attempt;
  }
  attempt.lock_path = folder.PathOf(kLockFileName);
  attempt.fd = env.TakeLock(folder, kLockFileName);
  if (attempt.fd < 0) {
    const int failure = errno;
    attempt.reason = LockProblem(folder, attempt.lock_path, failure);
    if (attempt.reason.empty()) attempt.reason = platform::ErrorText(failure);
  }
  return attempt;
}

[[noreturn]] void Refuse(const Folder& folder, const Attempt& attempt) {
  throw FileError(Format(Translate("cannot write into %1$s: %2$s"), folder.Path(), attempt.reason));
}

void RemoveLeftovers(Env& env, const Folder& folder) {
  std::vector<std::string> names;
  env.ListFolder(folder, names);
  for (const std::string& name : names) {
    if (IsTemporaryName(name)) env.Remove(folder, name);
  }
}

}  // namespace

std::unique_ptr<OutputFolderLock> OutputFolderLock::Take(Env& env, const Folder& folder) {
  const Attempt attempt = TryToTake(env, folder);
  if (attempt.fd < 0) Refuse(folder, attempt);
  RemoveLeftovers(env, folder);
  return std::unique_ptr<OutputFolderLock>(new OutputFolderLock(env, folder, attempt.fd));
}

std::unique_ptr<OutputFolderLock> OutputFolderLock::TakeIfThere(Env& env, const Folder& folder) {
  const Attempt attempt = TryToTake(env, folder);
  if (attempt.no_folder) return nullptr;
  if (attempt.fd < 0) Refuse(folder, attempt);
  RemoveLeftovers(env, folder);
  return std::unique_ptr<OutputFolderLock>(new OutputFolderLock(env, folder, attempt.fd));
}

OutputFolderLock::~OutputFolderLock() { env_.ReleaseLock(folder_, kLockFileName, fd_); }

bool HoldsOutput(Env& env, const Folder& folder) {
  std::vector<std::string> names;
  if (env.ListFolder(folder, names) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return true;
    throw FileError(Format(Translate("cannot read the folder %1$s: %2$s"), folder.Path(),
                           platform::ErrorText(errno)));
  }
  for (const std::string& name : names) {
    if (!IsReservedName(name)) return true;
  }
  return false;
}

}  // namespace tomil

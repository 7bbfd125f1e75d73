#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/env.h"

namespace tomil {

// A run's hold on its output folder. Two runs into one folder, of either program, would mix their
// files and remove each other's temporary files; the second one fails at once instead, with a
// message that says why. Taking the folder also removes the temporary files that a run killed
// outright left there: no run can still be writing them, since it would hold the folder.
class OutputFolderLock {
 public:
  // Takes the lock in folder, held open (Env::OpenFolder), which outlives the lock. Fails with
  // FileError naming the folder when it is missing, is no folder, cannot be written into, is held
  // by another run, or when what is where the lock file goes is no lock of ours (a link, a folder,
  // another user's file).
  static std::unique_ptr<OutputFolderLock> Take(Env& env, const Folder& folder);
  static std::unique_ptr<OutputFolderLock> Take(Env& env, Folder&& folder) = delete;

  // Takes the folder as Take does where there is one. Where there is none (nothing is there, or a
  // file), there is nothing to guard: no lock is taken, and the first file written there fails,
  // naming itself.
  static std::unique_ptr<OutputFolderLock> TakeIfThere(Env& env, const Folder& folder);

  ~OutputFolderLock();
  OutputFolderLock(const OutputFolderLock&) = delete;
  OutputFolderLock& operator=(const OutputFolderLock&) = delete;

 private:
  OutputFolderLock(Env& env, const Folder& folder, int fd) : env_(env), folder_(folder), fd_(fd) {}

  Env& env_;
  const Folder& folder_;
  int fd_;
};

// Whether the folder holds anything but the converter's own files (the lock, temporary files,
// records of earlier runs): output of an earlier run, or anyone's file. A folder that is not there
// counts as holding something (the first file written there fails, naming itself); one that cannot
// be listed fails with FileError naming it.
bool HoldsOutput(Env& env, const Folder& folder);

}  // namespace tomil

#pragma once

// The operating system as the conversion uses it: every call that reads, writes, lists or locks a
// file goes through an Env that the program hands down, never through a global. Env::Default() is
// the platform's own; a test hands in another that makes a step fail. Failures are told as in
// platform.h: -1 (or false) with errno set. A pass calls its Env from two threads at once (its
// own and its output thread): an Env that keeps state of its own guards it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace tomil {

using platform::Folder;

class Env {
 public:
  Env() = default;
  virtual ~Env() = default;
  Env(const Env&) = delete;
  Env& operator=(const Env&) = delete;

  // The real operating system, one for the process.
  static Env& Default();

  // Reading (see platform.h).
  virtual int OpenForReading(const std::string& path, platform::FileKind& kind);
  virtual long Read(int fd, void* buffer, std::size_t size);
  virtual long ReadAt(int fd, void* buffer, std::size_t size, std::uint64_t offset);
  virtual int Rewind(int fd);
  virtual bool StampOf(int fd, platform::FileStamp& stamp);
  virtual bool BelongsToAnotherUser(int fd);
  // The size of the file at path: false when it cannot be told.
  virtual bool SizeOf(const std::string& path, std::uint64_t& size);
  virtual bool IdentityOf(const std::string& path, platform::FileIdentity& identity);

  // The output folder, held for the run: every file in it is reached by its name there, through
  // the calls below (see platform.h).
  virtual Folder OpenFolder(const std::string& path);
  virtual int OpenRegularFile(const Folder& folder, const std::string& name);
  virtual bool IdentityOf(const Folder& folder, const std::string& name,
                          platform::FileIdentity& identity);
  // Writing. Link gives a file made by CreateUnnamed a name; Rename replaces a file of the name
  // to.
  virtual int CreateExclusive(const Folder& folder, const std::string& name);
  virtual int CreateUnnamed(const Folder& folder);
  virtual int Link(int fd, const Folder& folder, const std::string& name);
  virtual long Write(int fd, const void* data, std::size_t size);
  virtual int Close(int fd);
  virtual int Rename(const Folder& folder, const std::string& from, const std::string& to);
  virtual int Remove(const Folder& folder, const std::string& name);
  virtual int SpellAsWritten(const Folder& folder, const std::string& name);
  virtual void Hide(const Folder& folder, const std::string& name);
  // The names in the folder (not "." and ".."), in no order: 0, or -1 with errno set.
  virtual int ListFolder(const Folder& folder, std::vector<std::string>& names);
  // The output folder's lock file (see platform::TakeLock).
  virtual int TakeLock(const Folder& folder, const std::string& name);
  virtual void ReleaseLock(const Folder& folder, const std::string& name, int fd);
};

// Writes all of bytes to fd through env, going on after short and interrupted writes: false, with
// errno set (ENOSPC for a write that took nothing), when that fails.
bool WriteAll(Env& env, int fd, std::string_view bytes);

}  // namespace tomil

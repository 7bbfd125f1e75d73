#include "platform/env.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "base/utf8_path.h"

namespace tomil {
namespace {

// A failure of the standard library's file system calls as the errno value it stands for.
int ErrnoOf(const std::error_code& error) {
  const int value = error.default_error_condition().value();
  return value != 0 ? value : EIO;
}

}  // namespace

Env& Env::Default() {
  static Env real;
  return real;
}

int Env::OpenForReading(const std::string& path, platform::FileKind& kind) {
  return platform::OpenForReading(path, kind);
}
long Env::Read(int fd, void* buffer, std::size_t size) { return platform::Read(fd, buffer, size); }
long Env::ReadAt(int fd, void* buffer, std::size_t size, std::uint64_t offset) {
  return platform::ReadAt(fd, buffer, size, offset);
}
int Env::Rewind(int fd) { return platform::Rewind(fd); }
bool Env::StampOf(int fd, platform::FileStamp& stamp) { return platform::StampOf(fd, stamp); }
bool Env::BelongsToAnotherUser(int fd) { return platform::BelongsToAnotherUser(fd); }

bool Env::SizeOf(const std::string& path, std::uint64_t& size) {
  std::error_code error;
  const std::uintmax_t found = std::filesystem::file_size(PathFromUtf8(path), error);
  if (error) {
    errno = ErrnoOf(error);
    return false;
  }
  size = static_cast<std::uint64_t>(found);
  return true;
}

bool Env::IdentityOf(const std::string& path, platform::FileIdentity& identity) {
  return platform::IdentityOf(path, identity);
}

Folder Env::OpenFolder(const std::string& path) { return Folder(path); }
int Env::OpenRegularFile(const Folder& folder, const std::string& name) {
  return platform::OpenRegularFile(folder, name);
}
bool Env::IdentityOf(const Folder& folder, const std::string& name,
                     platform::FileIdentity& identity) {
  return platform::IdentityOf(folder, name, identity);
}
int Env::CreateExclusive(const Folder& folder, const std::string& name) {
  return platform::CreateExclusive(folder, name);
}
int Env::CreateUnnamed(const Folder& folder) { return platform::CreateUnnamed(folder); }
int Env::Link(int fd, const Folder& folder, const std::string& name) {
  return platform::LinkUnnamed(fd, folder, name);
}
long Env::Write(int fd, const void* data, std::size_t size) {
  return platform::Write(fd, data, size);
}
int Env::Close(int fd) { return platform::Close(fd); }
int Env::Rename(const Folder& folder, const std::string& from, const std::string& to) {
  return platform::Replace(folder, from, to);
}
int Env::Remove(const Folder& folder, const std::string& name) {
  return platform::Remove(folder, name);
}
int Env::SpellAsWritten(const Folder& folder, const std::string& name) {
  return platform::SpellAsWritten(folder, name);
}
void Env::Hide(const Folder& folder, const std::string& name) { platform::Hide(folder, name); }
int Env::ListFolder(const Folder& folder, std::vector<std::string>& names) {
  return platform::ListFolder(folder, names);
}
int Env::TakeLock(const Folder& folder, const std::string& name) {
  return platform::TakeLock(folder, name);
}
void Env::ReleaseLock(const Folder& folder, const std::string& name, int fd) {
  platform::ReleaseLock(folder, name, fd);
}

bool WriteAll(Env& env, int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const long written = env.Write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      if (written == 0) errno = ENOSPC;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace tomil

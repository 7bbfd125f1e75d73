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
int Env::OpenRegularFile(const std::string& path) { return platform::OpenRegularFile(path); }
long Env::Read(int fd, void* buffer, std::size_t size) { return platform::Read(fd, buffer, size); }
long Env::ReadAt(int fd, void* buffer, std::size_t size, std::uint64_t offset) {
  return platform::ReadAt(fd, buffer, size, offset);
}
int Env::Rewind(int fd) { return platform::Rewind(fd); }
bool Env::StampOf(int fd, platform::FileStamp& stamp) { return platform::StampOf(fd, stamp); }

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

int Env::CreateExclusive(const std::string& path) { return platform::CreateExclusive(path); }
int Env::CreateUnnamed(const std::string& folder) { return platform::CreateUnnamed(folder); }
int Env::Link(int fd, const std::string& path) { return platform::LinkUnnamed(fd, path); }
long Env::Write(int fd, const void* data, std::size_t size) {
  return platform::Write(fd, data, size);
}
int Env::Close(int fd) { return platform::Close(fd); }
int Env::Rename(const std::string& from, const std::string& to) {
  return platform::Replace(from, to);
}
int Env::Remove(const std::string& path) { return platform::Remove(path); }
int Env::SpellAsWritten(const std::string& path) { return platform::SpellAsWritten(path); }

int Env::ListFolder(const std::string& folder, std::vector<std::string>& names) {
  std::error_code error;
  for (std::filesystem::directory_iterator entry(PathFromUtf8(folder), error), end;
       !error && entry != end; entry.increment(error)) {
    names.push_back(Utf8FromPath(entry->path().filename()));
  }
  if (!error) return 0;
  errno = ErrnoOf(error);
  return -1;
}

int Env::TakeLock(const std::string& path) { return platform::TakeLock(path); }
void Env::ReleaseLock(const std::string& path, int fd) { platform::ReleaseLock(path, fd); }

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

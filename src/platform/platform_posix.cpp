#include "platform/platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "base/system_error_text.h"
#include "base/translation.h"

namespace tomil::platform {

bool IsFolderDelimiter(char c) { return c == '/'; }
char FolderSeparator() { return '/'; }

namespace {

FileKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::Regular;
  if (S_ISFIFO(mode)) return FileKind::Pipe;
  if (S_ISCHR(mode) || S_ISBLK(mode)) return FileKind::Device;
  if (S_ISSOCK(mode)) return FileKind::Socket;
  return FileKind::Other;
}

}  // namespace

// Without O_NONBLOCK, opening a FIFO waits for a writer, with no end, whatever signal comes.
int OpenForReading(const std::string& path, FileKind& kind) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  struct stat status {};
  if (fd < 0) {
    // A socket is no file to open, which the system tells as "no such device or address".
    const int error = errno;
    if (error == ENXIO && ::stat(path.c_str(), &status) == 0) kind = KindOf(status.st_mode);
    errno = error;
    return -1;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (::fstat(fd, &status) != 0 || flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  if (S_ISDIR(status.st_mode)) {
    ::close(fd);
    errno = EISDIR;
    return -1;
  }
  kind = KindOf(status.st_mode);
  return fd;
}

long Read(int fd, void* buffer, std::size_t size) { return ::read(fd, buffer, size); }

long ReadAt(int fd, void* buffer, std::size_t size, std::uint64_t offset) {
  return ::pread(fd, buffer, size, static_cast<off_t>(offset));
}

int Rewind(int fd) { return ::lseek(fd, 0, SEEK_SET) == 0 ? 0 : -1; }

bool StampOf(int fd, FileStamp& stamp) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return false;
  stamp.identity = {static_cast<std::uint64_t>(status.st_dev),
                    static_cast<std::uint64_t>(status.st_ino)};
  stamp.size = static_cast<unsigned long long>(status.st_size);
  stamp.modified =
      static_cast<long long>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
  return true;
}

long Write(int fd, const void* data, std::size_t size) { return ::write(fd, data, size); }

int Close(int fd) { return ::close(fd); }

bool IdentityOf(const std::string& path, FileIdentity& identity) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return false;
  identity = {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
  return true;
}

Folder::Folder(const std::string& path) : path_(path) {
  if (!path_.empty() && !IsFolderDelimiter(path_.back())) path_ += FolderSeparator();
  const int fd = ::open(path_.empty() ? "." : path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    handle_ = fd;
  } else {
    error_ = errno;
  }
}

void Folder::LetGo() noexcept {
  if (IsOpen()) ::close(static_cast<int>(handle_));
  handle_ = kNone;
}

namespace {

// The folder's descriptor, or -1 with errno set to why there is none.
int DescriptorOf(const Folder& folder) {
  if (folder.IsOpen()) return static_cast<int>(folder.Handle());
  errno = folder.Error();
  return -1;
}

// Whether fd still is the file name in the folder itself, not one that a link there leads to: a
// run that gave up its lock removes the file, and a lock on the removed file keeps nobody out.
bool IsFileAt(int fd, int folder, const std::string& name) {
  struct stat held {};
  struct stat named {};
  return ::fstat(fd, &held) == 0 &&
         ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// Only a regular file of this user can be the lock: a FIFO or a device left in its place is no lock
// of ours, and another user's file, which that user may open too, would let that user hold every
// run out of the folder.
int RefuseIfNotOurs(int fd) {
  struct stat status {};
  int error = 0;
  if (::fstat(fd, &status) != 0) {
    error = errno;
  } else if (!S_ISREG(status.st_mode)) {
    error = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
  } else if (status.st_uid != ::geteuid()) {
    error = EPERM;
  }
  if (error == 0) return fd;
  ::close(fd);
  errno = error;
  return -1;
}

// Why the lock file name could not be opened: another user's file is told as such (EPERM), whether
// its mode or the folder's protection of other users' files refused it.
int OpenFailure(int folder, const std::string& name) {
  const int error = errno;
  struct stat status {};
  if ((error == EACCES || error == EPERM) &&
      ::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
      status.st_uid != ::geteuid()) {
    return EPERM;
  }
  return error;
}

// An unnamed file is named through its entry among the process's descriptors in /proc, which not
// every system has mounted.
constexpr const char* kOwnDescriptors = "/proc/self/fd";

std::string EntryOf(int fd) { return std::string(kOwnDescriptors) + "/" + std::to_string(fd); }

bool CanNameUnnamedFiles() {
  static const bool can = ::access(kOwnDescriptors, X_OK) == 0;
  return can;
}

}  // namespace

bool BelongsToAnotherUser(int fd) {
  struct stat status {};
  return ::fstat(fd, &status) == 0 && status.st_uid != ::geteuid();
}

int OpenRegularFile(const Folder& folder, const std::string& name) {
  const int at = DescriptorOf(folder);
  if (at < 0) return -1;
  const int fd = ::openat(at, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  struct stat status {};
  if (fd >= 0 && (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))) {
    ::close(fd);
    errno = EINVAL;
    return -1;
  }
  return fd;
}

int CreateExclusive(const Folder& folder, const std::string& name) {
  const int at = DescriptorOf(folder);
  if (at < 0) return -1;
  return ::openat(at, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

int CreateUnnamed(const Folder& folder) {
  const int at = DescriptorOf(folder);
  if (at < 0) return -1;
#ifdef O_TMPFILE
  if (CanNameUnnamedFiles()) return ::openat(at, ".", O_RDWR | O_TMPFILE | O_CLOEXEC, 0666);
#endif
  errno = EOPNOTSUPP;
  return -1;
}

// Linked straight from the descriptor where the kernel lets the process do so (a privileged one,
// or a recent kernel for its own unnamed files), which spares the lookup of the entry in /proc;
// once that is refused, only through /proc.
int LinkUnnamed(int fd, const Folder& folder, const std::string& name) {
  const int at = DescriptorOf(folder);
  if (at < 0) return -1;
#ifdef AT_EMPTY_PATH
  static std::atomic<bool> direct{true};
  if (direct.load(std::memory_order_relaxed)) {
    if (::linkat(fd, "", at, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
    if (errno != ENOENT && errno != EPERM) return -1;
    const int result = ::linkat(AT_FDCWD, EntryOf(fd).c_str(), at, name.c_str(), AT_SYMLINK_FOLLOW);
    if (result == 0) direct.store(false, std::memory_order_relaxed);
    return result;
  }
#endif
  return ::linkat(AT_FDCWD, EntryOf(fd).c_str(), at, name.c_str(), AT_SYMLINK_FOLLOW);
}

int Replace(const Folder& folder, const std::string& from, const std::string& to) {
  const int at = DescriptorOf(folder);
  if (at < 0) return -1;
  return ::renameat(at, from.c_str(), at, to.c_str());
}

int Remove(const Folder& folder, const std::string& name) {
  const int at = DescriptorOf(folder);
  if (at < 0) return -1;
  return ::unlinkat(at, name.c_str(), 0);
}

int SpellAsWritten(const Folder&, const std::string&) { return 0; }

// The converter's own files start with a dot: hidden already.
void Hide(const Folder&, const std::string&) {}

bool IdentityOf(const Folder& folder, const std::string& name, FileIdentity& identity) {
  const int at = DescriptorOf(folder);
  struct stat status {};
  if (at < 0 || ::fstatat(at, name.c_str(), &status, 0) != 0) return false;
  identity = {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
  return true;
}

// Through a descriptor of its own, whose position in the folder no other listing shares.
int ListFolder(const Folder& folder, std::vector<std::string>& names) {
  const int at = DescriptorOf(folder);
  if (at < 0) return -1;
  const int fd = ::openat(at, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* listing = fd < 0 ? nullptr : ::fdopendir(fd);
  if (listing == nullptr) {
    const int error = errno;
    if (fd >= 0) ::close(fd);
    errno = error;
    return -1;
  }
  errno = 0;
  while (const struct dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  const int error = errno;
  ::closedir(listing);
  errno = error;
  return error == 0 ? 0 : -1;
}

int TakeLock(const Folder& folder, const std::string& name) {
  const int at = DescriptorOf(folder);
  if (at < 0) return -1;
  for (;;) {
    // Never through a link: one left in the lock's place could make the run create or open a file
    // anywhere the user may write. Not blocking on a FIFO left there either.
    int fd =
        ::openat(at, name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
      errno = OpenFailure(at, name);
      return -1;
    }
    if ((fd = RefuseIfNotOurs(fd)) < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno == EWOULDBLOCK ? EBUSY : errno;
      ::close(fd);
      errno = error;
      return -1;
    }
    if (IsFileAt(fd, at, name)) return fd;
    ::close(fd);  // taken from a run that was just removing it: take the new file
  }
}

// Should the name have been given to another file meanwhile, that file is someone else's.
void ReleaseLock(const Folder& folder, const std::string& name, int fd) {
  const int at = static_cast<int>(folder.Handle());
  if (folder.IsOpen() && IsFileAt(fd, at, name)) ::unlinkat(at, name.c_str(), 0);
  ::close(fd);
}

std::string FileOwnerName(const Folder& folder, const std::string& name) {
  const int at = DescriptorOf(folder);
  struct stat status {};
  if (at < 0 || ::fstatat(at, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return {};
  const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 1024);
  for (;;) {
    struct passwd entry {};
    struct passwd* found = nullptr;
    const int error = ::getpwuid_r(status.st_uid, &entry, buffer.data(), buffer.size(), &found);
    if (error == 0 && found != nullptr) return found->pw_name;
    // A user without a name, or an entry beyond all reason.
    if (error != ERANGE || buffer.size() >= (std::size_t{1} << 20)) {
      return std::to_string(status.st_uid);
    }
    buffer.resize(buffer.size() * 2);
  }
}

std::string FileNameKey(std::string_view name) { return std::string(name); }

bool SameFileName(std::string_view a, std::string_view b) { return a == b; }

bool MayBeShortName(std::string_view) { return false; }

std::optional<std::string> LongName(const std::string&) { return std::nullopt; }

namespace {
std::atomic<bool> huge_pages{false};
}  // namespace

void UseHugePages(bool on) { huge_pages = on; }

// Maps a step more than asked and gives back the parts before and after the aligned block.
void* AllocateLarge(std::size_t size) {
  const std::size_t mapped = size + kLargeStep;
  void* area = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (area == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(area);
  const std::uintptr_t aligned = (start + kLargeStep - 1) & ~(kLargeStep - 1);
  if (aligned > start) (void)::munmap(area, aligned - start);
  if (aligned + size < start + mapped) {
    (void)::munmap(reinterpret_cast<void*>(aligned + size), start + mapped - aligned - size);
  }
  void* data = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
  // Only advice: without huge pages the memory works all the same.
  if (huge_pages) (void)::madvise(data, size, MADV_HUGEPAGE);
#endif
  return data;
}

void ReadyLarge(void* data, std::size_t size) {
#ifdef MADV_POPULATE_WRITE
  // Older systems fault the pages in as they are written.
  if (huge_pages) (void)::madvise(data, size, MADV_POPULATE_WRITE);
#else
  (void)data;
  (void)size;
#endif
}

void FreeLarge(void* data, std::size_t size) {
  if (data != nullptr) (void)::munmap(data, size);
}

std::size_t RaiseOpenFileLimit() {
  static const std::size_t limit = [] {
    constexpr rlim_t kEnough = 1 << 16;
    struct rlimit limits {};
    if (::getrlimit(RLIMIT_NOFILE, &limits) != 0) return std::size_t{0};
    // The soft limit is the one a program raises when it needs more; the hard one is the system's.
    if (limits.rlim_cur < std::min(limits.rlim_max, kEnough)) {
      struct rlimit raised = limits;
      raised.rlim_cur = std::min(limits.rlim_max, kEnough);
      if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limits = raised;
    }
    return static_cast<std::size_t>(std::min(limits.rlim_cur, kEnough));
  }();
  return limit;
}

void FailWritesBeyondFileSizeLimit() { std::signal(SIGXFSZ, SIG_IGN); }

unsigned long ProcessId() { return static_cast<unsigned long>(::getpid()); }

void CheckPathLimits(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t name_length =
      slash == std::string::npos ? path.size() : path.size() - slash - 1;
  if (path.size() >= PATH_MAX) {
    throw FileError(Format(Translate("cannot write %1$s: the path is longer than %2$d bytes"), path,
                           PATH_MAX - 1));
  }
  if (name_length > NAME_MAX) {
    throw FileError(Format(Translate("cannot write %1$s: the file name is longer than %2$d bytes"),
                           path, NAME_MAX));
  }
}

// Any byte but the delimiter may stand in a POSIX file name; a backslash is refused as well, so
// that a name never means a path on the platform its users are on.
std::string FileNameProblem(std::string_view name) {
  // TRANSLATORS: what is wrong with a file name, completing "the name ..." or "the id ...".
  if (name.find_first_of("/\\") != std::string_view::npos)
    return Translate("holds a path delimiter");
  return {};
}

// The C library words the rest in the locale's language, where its translations are installed.
std::string ErrorText(int error) {
  const std::string common = CommonSystemErrorText(error);
  return common.empty() ? std::string(std::strerror(error)) : common;
}

}  // namespace tomil::platform

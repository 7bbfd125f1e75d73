#pragma once

// What differs between the platforms the converter runs on, behind one set of functions with one
// implementation per platform (platform_posix.cpp, platform_windows.cpp); nothing else in the
// converter asks which platform it is on. Paths and texts are UTF-8 everywhere; the Windows
// implementation turns them into UTF-16 at the system's calls. Failures are told as errno values
// on both, so that a message reads the same on either.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tomil::platform {

// Whether c ends the folder part of a path: "/" on POSIX; "\", "/" and a drive's ":" on Windows.
bool IsFolderDelimiter(char c);
// The separator that the platform writes.
char FolderSeparator();
// One past the last folder delimiter of path, which is where its file name starts; 0 when the path
// is all file name.
std::size_t FolderPartLength(std::string_view path);
// The folder part of path with its last delimiter ("" when none), and the file name that follows
// it; both are views into path.
std::string_view FolderPart(std::string_view path);
std::string_view FileNamePart(std::string_view path);
// The path of name in folder: folder, a separator unless folder is empty or already ends with a
// delimiter, then name.
std::string JoinPath(std::string_view folder, std::string_view name);

// What an open file is, as far as reading it whole goes: only a regular file has an end that is
// known and reached without waiting.
enum class FileKind { Regular, Pipe, Device, Socket, Other };
// Opens an existing file for reading without waiting for anything on the way (a FIFO without a
// writer, a device): a descriptor, with what it is in kind, or -1 with errno set (EISDIR for a
// folder), with what it is in kind where that is why it cannot be opened (a socket) and kind left
// alone otherwise. Reads from the descriptor wait as reads do.
int OpenForReading(const std::string& path, FileKind& kind);
// Reads up to size bytes: how many (0 at the end), or -1 with errno set.
long Read(int fd, void* buffer, std::size_t size);
// Reads up to size bytes from offset on, leaving the descriptor's own position alone, so that two
// threads may read one file: how many (0 at the end), or -1 with errno set.
long ReadAt(int fd, void* buffer, std::size_t size, std::uint64_t offset);
// Goes back to the start of a file opened for reading: 0, or -1 with errno set.
int Rewind(int fd);
// Which file a path names, the same however it is reached (a link, a second hard link, a path
// through ".."): the device and the file's number (on Windows the volume's serial number and the
// file's index).
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t file = 0;
  bool operator==(const FileIdentity&) const = default;
};
// What an open file is now: which file, its size and the time of its last change. Together they
// tell a file apart from any later one of that name, and whether it changed since they were taken
// (as a build tool's log or a version control's index keeps them); false when the system cannot
// tell.
struct FileStamp {
  FileIdentity identity;
  unsigned long long size = 0;
  long long modified = 0;
  bool operator==(const FileStamp&) const = default;
  // A stamp that was never taken matches no file.
  bool Known() const { return identity.file != 0 || identity.device != 0; }
};
bool StampOf(int fd, FileStamp& stamp);
// Whether an open file belongs to another user than the one the process runs as: false where it
// cannot be told (a file system that keeps no owners).
bool BelongsToAnotherUser(int fd);
// Writes up to size bytes: how many, or -1 with errno set.
long Write(int fd, const void* data, std::size_t size);
// 0, or -1 with errno set.
int Close(int fd);
// The identity of the file at path, links followed; false when nothing is there or it cannot be
// told.
bool IdentityOf(const std::string& path, FileIdentity& identity);

// A folder held open for the run, every file in which is then reached by its name relative to the
// folder itself, never by a path that could lead elsewhere meanwhile: on POSIX through the folder's
// descriptor (the *at calls), so that a folder swapped for another, or for a link, part-way never
// receives a file; on Windows through a handle opened without FILE_SHARE_DELETE, so that nobody
// can rename or remove the folder while it is held, and by its path.
class Folder {
 public:
  // No folder: every call in it fails with ENOENT.
  Folder() = default;
  // Opens the folder at path (a link to a folder followed, once, now): IsOpen tells whether it
  // could be, Error why not (ENOENT, ENOTDIR, EACCES, ...).
  explicit Folder(const std::string& path);
  ~Folder() { LetGo(); }
  Folder(Folder&& other) noexcept
      : path_(std::move(other.path_)),
        handle_(std::exchange(other.handle_, kNone)),
        error_(other.error_) {}
  Folder& operator=(Folder&& other) noexcept {
    if (this != &other) {
      LetGo();
      path_ = std::move(other.path_);
      handle_ = std::exchange(other.handle_, kNone);
      error_ = other.error_;
    }
    return *this;
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  bool IsOpen() const { return handle_ != kNone; }
  int Error() const { return error_; }
  // The path it was opened at, ending with a delimiter unless it is empty (the working folder):
  // what messages name.
  const std::string& Path() const { return path_; }
  std::string PathOf(std::string_view name) const { return JoinPath(path_, name); }
  std::intptr_t Handle() const { return handle_; }

 private:
  // Closes the handle, if any (one implementation per platform).
  void LetGo() noexcept;

  static constexpr std::intptr_t kNone = -1;
  std::string path_;
  std::intptr_t handle_ = kNone;
  int error_ = ENOENT;
};

// Files in a held folder, each by its name there. Every call fails with the folder's Error where
// it is not open.

// Opens the file name for reading when it is a regular file (not a link, a folder or a device): a
// descriptor, or -1 with errno set (ENOENT where nothing is there, ELOOP for a link, EINVAL for
// anything but a regular file).
int OpenRegularFile(const Folder& folder, const std::string& name);
// Creates name for writing; fails with EEXIST when something is there: a descriptor, or -1 with
// errno set.
int CreateExclusive(const Folder& folder, const std::string& name);
// Creates a file in the folder, open for writing and reading, that has no name, and is nowhere to
// be seen, until LinkUnnamed gives it one; closed without a name, it is gone. A descriptor, or -1
// with errno set, also where the platform or the folder's file system has no such files.
int CreateUnnamed(const Folder& folder);
// Gives a file made by CreateUnnamed the name name, complete in one step; fails with EEXIST when
// something has that name already: 0, or -1 with errno set.
int LinkUnnamed(int fd, const Folder& folder, const std::string& name);
// Renames from to to in one step, replacing a file of that name: 0, or -1 with errno set.
int Replace(const Folder& folder, const std::string& from, const std::string& to);
// Removes the file name: 0, or -1 with errno set.
int Remove(const Folder& folder, const std::string& name);
// Gives the file name the name's spelling as written, where the platform found it under a
// spelling that differs in case only (Windows, where such names are one file): a re-run that only
// changes the case of a name leaves the file under the new spelling, as on POSIX, where the two
// are two files. 0, or -1 with errno set.
int SpellAsWritten(const Folder& folder, const std::string& name);
// Marks the file name hidden, as a name that starts with a dot is on POSIX, where this does
// nothing: on Windows the converter's own files (the lock, the record) would otherwise show in
// Explorer among the outputs. A link is marked itself, never where it leads. Nothing tells of a
// failure: a file left shown is no reason to fail a run.
void Hide(const Folder& folder, const std::string& name);
// The identity of the file name, a link followed; false when nothing is there or it cannot be
// told.
bool IdentityOf(const Folder& folder, const std::string& name, FileIdentity& identity);
// The names in the folder (not "." and ".."), in no order: 0, or -1 with errno set.
int ListFolder(const Folder& folder, std::vector<std::string>& names);
// Takes the lock file name for this process alone, creating it: a descriptor, or -1 with errno
// set (EBUSY when another process holds it). A link there is never followed (ELOOP), anything
// there but a regular file is refused (EISDIR for a folder, EINVAL for anything else), and so is a
// file that belongs to another user (EPERM; FileOwnerName tells whose). A lock file made here is
// hidden (see Hide). The lock ends with the process at the latest.
int TakeLock(const Folder& folder, const std::string& name);
// Gives up a lock taken by TakeLock and removes its file, while name still is that very file: a
// link or another file put in its place meanwhile is left alone.
void ReleaseLock(const Folder& folder, const std::string& name, int fd);
// Who owns the file name (a link itself, not where it leads), for a message: the user's name, or
// the system's number for the user where it has no name; empty when it cannot be told.
std::string FileOwnerName(const Folder& folder, const std::string& name);

// A file name or path as the platform resolves it, so that two spellings of one file have one key:
// itself on POSIX. On Windows a path is first made whole against the working folder as Windows
// resolves it (GetFullPathNameW: "/" becomes "\", "." and ".." go, the dots and blanks that end
// the last name are dropped); the dots and blanks that end any other name are dropped as well, so
// that a key never tells apart what Windows may take for one file; and the case is folded. A path
// written with "\\?\", which Windows takes as it is, keeps its names as written and loses only the
// prefix and its case. A bare name stays a name: keys of names and keys of paths are not compared
// with each other.
std::string FileNameKey(std::string_view name);
// Whether two names or paths name one file as the platform resolves them (on Windows, both made
// whole against the working folder).
bool SameFileName(std::string_view a, std::string_view b);

// Whether name may be another name of a file in its folder that has a name of its own: on Windows,
// one in the form of a short name (8.3) that holds "~", as Windows makes them (the file
// "photo of grandpa.jpg" may be found as "PHOTOO~1.JPG" too); never on POSIX, where a name in a
// folder is one entry's.
bool MayBeShortName(std::string_view name);
// Where the last name of path may be a short name (MayBeShortName) and names a file there, the
// file's own (long) name as the folder holds it; nothing otherwise, and always on POSIX.
std::optional<std::string> LongName(const std::string& path);

// How many files the process may hold open at once, raised first, where the system lets it, to what
// a process may ask for (within reason).
std::size_t RaiseOpenFileLimit();

// Memory for a large block that is filled from its start, such as the store's text blocks, aligned
// for huge pages on Linux: null when there is none. ReadyLarge is told of each part before it is
// written; FreeLarge takes the memory back, given the same size.
void* AllocateLarge(std::size_t size);
void ReadyLarge(void* data, std::size_t size);
void FreeLarge(void* data, std::size_t size);
// The programs turn this on at their start: large memory then asks for huge pages where the system
// has them, and ReadyLarge makes each part present before it is written, so that filling it takes
// no fault per page (on some virtual machines each such fault costs microseconds, and a large
// source's store took as long to fault in as to parse). Off, large memory faults in as written.
void UseHugePages(bool on);
// The size of the parts that ReadyLarge makes present at best: a huge page.
constexpr std::size_t kLargeStep = std::size_t{2} << 20;

// The programs call this at their start: a write beyond the size that the process may give a
// file (ulimit -f) then fails with EFBIG, told and cleaned up like any failed write, instead of
// ending the process (SIGXFSZ) with the lock and temporary files left behind.
void FailWritesBeyondFileSizeLimit();

// The running process's number, which keeps the temporary files of two runs apart.
unsigned long ProcessId();

// Fails with FileError when the platform cannot take a path this long (the whole path, or its
// last component). On Windows the limit of 259 characters holds for the path made whole against
// the working folder; a path written with "\\?\" is taken at its length, up to the system's
// largest path.
void CheckPathLimits(const std::string& path);

// Why the platform cannot take name as a file's name in a folder ("holds a path delimiter"), or
// empty when it can.
std::string FileNameProblem(std::string_view name);

// What an errno value set by these functions means, in words, in the user's language: ours for
// the common failures (CommonSystemErrorText), the same on both platforms; the system's own for
// the rest (strerror; on Windows, the system's text of the Windows error the value stands for). On
// Windows, EBUSY stands for a file that another program holds open without sharing it. Every
// system failure a person reads is worded here.
std::string ErrorText(int error);

}  // namespace tomil::platform

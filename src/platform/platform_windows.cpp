#include "platform/platform.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which they need.
#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "base/system_error_text.h"
#include "base/translation.h"
#include "base/utf8_path.h"
#include "platform/windows_errors.h"
#include "platform/windows_file_names.h"
#include "text/wide_text.h"

namespace tomil::platform {
namespace {

// The limits of a Windows path that has no "\\?\" prefix, in UTF-16 code units: MAX_PATH less its
// terminating zero, and the longest name a folder entry may have.
constexpr std::size_t kMaxPath = MAX_PATH - 1;
constexpr std::size_t kMaxName = 255;
// The longest path the system takes at all, which is the limit of a path written with "\\?\".
constexpr std::size_t kMaxVerbatimPath = 32767;

// The errno value for what a Windows call reported, so that messages read as on POSIX.
int ErrnoOf(DWORD error) { return ErrnoOfWindowsError(error); }

int FailWithLastError() {
  errno = ErrnoOf(GetLastError());
  return -1;
}

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

std::size_t LastNameLength(const std::wstring& path) {
  const std::size_t separator = path.find_last_of(L"\\/");
  return separator == std::wstring::npos ? path.size() : path.size() - separator - 1;
}

// Windows takes a path that starts with "\\?\" as it is written: nothing is completed, resolved or
// dropped, and the limit of 259 characters does not hold.
bool IsVerbatim(std::wstring_view path) { return path.starts_with(LR"(\\?\)"); }

// The path as Windows resolves it against the working folder, which is what its limit applies to
// and what it opens.
std::wstring FullPath(const std::wstring& path) {
  if (IsVerbatim(path)) return path;
  const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return path;
  std::wstring full(size, L'\0');
  full.resize(GetFullPathNameW(path.c_str(), size, full.data(), nullptr));
  return full;
}

// Which file an open handle is: the volume's serial number and the file's index.
bool IdentityOfOpen(HANDLE file, FileIdentity& identity) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileInformationByHandle(file, &info) == 0) return false;
  identity = {info.dwVolumeSerialNumber,
              (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
  return true;
}

// Whether another program holds the file at path open without letting others remove it, which
// Windows tells as a sharing violation only when asked for that right.
bool IsHeldOpen(const std::wstring& path) {
  HANDLE file =
      CreateFileW(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    CloseHandle(file);
    return false;
  }
  return GetLastError() == ERROR_SHARING_VIOLATION;
}

// Every name of path without the dots and blanks that end it ("." and ".." stay what they are).
std::wstring WithoutTrailingDotsAndBlanks(std::wstring_view path) {
  std::wstring resolved;
  resolved.reserve(path.size());
  for (std::size_t start = 0;;) {
    const std::size_t end = std::min(path.find_first_of(L"\\/", start), path.size());
    std::wstring_view name = path.substr(start, end - start);
    if (name != L"." && name != L"..") {
      while (!name.empty() && (name.back() == L'.' || name.back() == L' ')) name.remove_suffix(1);
    }
    resolved += name;
    if (end == path.size()) return resolved;
    resolved += L'\\';
    start = end + 1;
  }
}

// The key of a name, or of a path already made whole. A path written with "\\?\" keeps its names
// as written, but not the prefix: "\\?\C:\x.xml" is C:\x.xml, and "\\?\UNC\host\x.xml" is
// \\host\x.xml.
std::string KeyOf(std::wstring name) {
  if (IsVerbatim(name)) {
    name.erase(0, 4);
    if (name.starts_with(LR"(UNC\)")) name.replace(0, 3, L"\\");
  } else {
    name = WithoutTrailingDotsAndBlanks(name);
  }
  CharUpperBuffW(name.data(), static_cast<DWORD>(name.size()));
  return Narrow(name);
}

}  // namespace

bool IsFolderDelimiter(char c) { return c == '\\' || c == '/' || c == ':'; }
char FolderSeparator() { return '\\'; }

// Windows refuses to open a folder as "access denied"; it is told as on POSIX, where the reading
// fails because the path is a folder. Anything but a disk file (a pipe, a console) is told by kind.
int OpenForReading(const std::string& path, FileKind& kind) {
  const std::wstring wide = Widen(path);
  const int fd = _wopen(wide.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  // The C library says "access denied" for a file that another program holds, too.
  if (fd < 0 && errno == EACCES && ErrnoOf(_doserrno) == EBUSY) errno = EBUSY;
  if (fd < 0 && errno == EACCES) {
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      errno = EISDIR;
    }
  }
  if (fd >= 0) {
    const DWORD type = GetFileType(HandleOf(fd));
    kind = type == FILE_TYPE_DISK   ? FileKind::Regular
           : type == FILE_TYPE_PIPE ? FileKind::Pipe
           : type == FILE_TYPE_CHAR ? FileKind::Device
                                    : FileKind::Other;
  }
  return fd;
}

long Read(int fd, void* buffer, std::size_t size) {
  constexpr std::size_t kLargestRead = 1 << 30;
  return _read(fd, buffer, static_cast<unsigned>(size < kLargestRead ? size : kLargestRead));
}

// A read at an offset moves the file's position as well; every reader of the source reads at
// offsets of its own, so none relies on that position.
long ReadAt(int fd, void* buffer, std::size_t size, std::uint64_t offset) {
  constexpr std::size_t kLargestRead = 1 << 30;
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  const DWORD chunk = static_cast<DWORD>(size < kLargestRead ? size : kLargestRead);
  if (!ReadFile(HandleOf(fd), buffer, chunk, &got, &at)) {
    if (GetLastError() == ERROR_HANDLE_EOF) return 0;
    return FailWithLastError();
  }
  return static_cast<long>(got);
}

// A link or any other reparse point is not compared: it is replaced like anything else.
int OpenRegularFile(const std::string& path) {
  HANDLE file = CreateFileW(Widen(path).c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    // A folder is refused as "access denied" where it is opened as a file: it is no regular file.
    const DWORD error = GetLastError();
    const DWORD attributes = GetFileAttributesW(Widen(path).c_str());
    const bool folder =
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    errno = error == ERROR_ACCESS_DENIED && folder ? EINVAL : ErrnoOf(error);
    return -1;
  }
  BY_HANDLE_FILE_INFORMATION information{};
  const DWORD unwanted =
      FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
  if (!GetFileInformationByHandle(file, &information) ||
      (information.dwFileAttributes & unwanted) != 0 || GetFileType(file) != FILE_TYPE_DISK) {
    const bool link = (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    CloseHandle(file);
    errno = link ? ELOOP : EINVAL;
    return -1;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDONLY | _O_BINARY);
  if (fd < 0) CloseHandle(file);
  return fd;
}

int Rewind(int fd) { return _lseeki64(fd, 0, SEEK_SET) == 0 ? 0 : -1; }

bool StampOf(int fd, FileStamp& stamp) {
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(HandleOf(fd), &information)) return false;
  stamp.identity = {information.dwVolumeSerialNumber,
                    (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
  stamp.size =
      (static_cast<unsigned long long>(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
  stamp.modified = (static_cast<long long>(information.ftLastWriteTime.dwHighDateTime) << 32) |
                   information.ftLastWriteTime.dwLowDateTime;
  return true;
}

int CreateExclusive(const std::string& path) {
  HANDLE file = CreateFileW(Widen(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                            CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return FailWithLastError();
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
  if (fd < 0) CloseHandle(file);
  return fd;
}

long Write(int fd, const void* data, std::size_t size) {
  constexpr std::size_t kLargestWrite = 1 << 30;
  DWORD written = 0;
  const DWORD chunk = static_cast<DWORD>(size < kLargestWrite ? size : kLargestWrite);
  if (!WriteFile(HandleOf(fd), data, chunk, &written, nullptr)) return FailWithLastError();
  return static_cast<long>(written);
}

int Close(int fd) { return _close(fd); }

// Windows refuses to replace a file that another program holds open as "access denied", as it
// refuses a file that may not be written; the two are told apart.
int Replace(const std::string& from, const std::string& to) {
  const std::wstring target = Widen(to);
  if (!MoveFileExW(Widen(from).c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    const DWORD error = GetLastError();
    errno = error == ERROR_ACCESS_DENIED && IsHeldOpen(target) ? EBUSY : ErrnoOf(error);
    return -1;
  }
  return 0;
}

int Remove(const std::string& path) {
  return DeleteFileW(Widen(path).c_str()) ? 0 : FailWithLastError();
}

bool IdentityOf(const std::string& path, FileIdentity& identity) {
  HANDLE file =
      CreateFileW(Widen(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool known = IdentityOfOpen(file, identity);
  CloseHandle(file);
  return known;
}

namespace {

// Only a regular file can be the lock: a link (a reparse point) left in its place could make the
// run create or open a file anywhere the user may write, and a folder is no lock of ours.
int LockPlaceProblem(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return 0;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return ELOOP;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return EISDIR;
  return 0;
}

// The path that Windows resolves an open file or folder to, every link on the way followed; empty
// when it cannot tell.
std::wstring FinalPathOf(HANDLE handle) {
  const DWORD size = GetFinalPathNameByHandleW(handle, nullptr, 0, FILE_NAME_NORMALIZED);
  if (size == 0) return {};
  std::wstring path(size, L'\0');
  const DWORD length = GetFinalPathNameByHandleW(handle, path.data(), size, FILE_NAME_NORMALIZED);
  if (length == 0 || length >= size) return {};
  path.resize(length);
  return path;
}

// Whether the open file is the one that path names itself, not one that a link there leads to:
// the file resolves to path's folder, resolved, and path's name. Windows shows a link as a reparse
// point, refused before this is asked; Wine shows a link of its Unix side as the file it leads to,
// and only where that file resolves tells it apart. Where the system cannot resolve one of the
// two, the reparse point is all there is to go by.
bool IsNamedBy(HANDLE file, const std::wstring& path) {
  const std::wstring full = FullPath(path);
  const std::size_t separator = full.find_last_of(L"\\/");
  if (separator == std::wstring::npos) return true;
  HANDLE folder = CreateFileW(full.substr(0, separator + 1).c_str(), 0,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return true;
  std::wstring expected = FinalPathOf(folder);
  CloseHandle(folder);
  const std::wstring resolved = FinalPathOf(file);
  if (expected.empty() || resolved.empty()) return true;
  if (expected.back() != L'\\') expected += L'\\';
  expected += full.substr(separator + 1);
  return CompareStringOrdinal(expected.data(), static_cast<int>(expected.size()), resolved.data(),
                              static_cast<int>(resolved.size()), TRUE) == CSTR_EQUAL;
}

// One of the process's token's security identifiers, in a buffer of its own: the user's (of
// TokenUser) or the owner it gives the files it makes (of TokenOwner; an administrator's may be the
// Administrators group).
std::vector<char> TokenPart(TOKEN_INFORMATION_CLASS part) {
  HANDLE token = nullptr;
  std::vector<char> buffer;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return buffer;
  DWORD size = 0;
  GetTokenInformation(token, part, nullptr, 0, &size);
  buffer.resize(size);
  if (size == 0 || !GetTokenInformation(token, part, buffer.data(), size, &size)) buffer.clear();
  CloseHandle(token);
  return buffer;
}

bool IsOwnSid(PSID owner) {
  const std::vector<char> user = TokenPart(TokenUser);
  const std::vector<char> default_owner = TokenPart(TokenOwner);
  return (!user.empty() &&
          EqualSid(owner, reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid)) ||
         (!default_owner.empty() &&
          EqualSid(owner, reinterpret_cast<const TOKEN_OWNER*>(default_owner.data())->Owner));
}

// Runs with_owner on the owner of the open file (which needs READ_CONTROL); false when the file
// has none, as on a file system that keeps no owners (FAT), or it cannot be told.
template <typename WithOwner>
bool WithOwnerOf(HANDLE file, WithOwner with_owner) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                      nullptr, &descriptor) != ERROR_SUCCESS) {
    return false;
  }
  const bool told = owner != nullptr && with_owner(owner);
  LocalFree(descriptor);
  return told;
}

// Wine gives a file of another Unix user an owner of its own making (the anonymous logon), so the
// same comparison holds there.
bool BelongsToAnotherUser(HANDLE file) {
  return WithOwnerOf(file, [](PSID owner) { return !IsOwnSid(owner); });
}

// The file at path, not through a link, opened only to read who owns it.
HANDLE OpenForOwner(const std::wstring& path) {
  return CreateFileW(path.c_str(), READ_CONTROL,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// Why the lock file at path could not be opened: held by another process (EBUSY), or refused as
// another user's (EPERM).
int OpenFailure(const std::wstring& path, DWORD error) {
  if (error == ERROR_SHARING_VIOLATION) return EBUSY;
  if (error == ERROR_ACCESS_DENIED) {
    HANDLE file = OpenForOwner(path);
    if (file != INVALID_HANDLE_VALUE) {
      const bool others = BelongsToAnotherUser(file);
      CloseHandle(file);
      if (others) return EPERM;
    }
  }
  return ErrnoOf(error);
}

// Opened unshared as the reparse point itself, should one appear in the meantime, and refused
// then. Never created through a link: creating takes no name that is there, a link's included, so
// that a link that leads nowhere makes no file where it leads. Not deleted on close: under Wine the
// file deleted would be where a link of its Unix side leads.
HANDLE OpenLockFile(const std::wstring& path) {
  constexpr DWORD kAccess = GENERIC_READ | GENERIC_WRITE | DELETE | READ_CONTROL;
  constexpr DWORD kFlags = FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_OPEN_REPARSE_POINT;
  for (int attempt = 0; attempt < 3; ++attempt) {
    for (const DWORD disposition : {OPEN_EXISTING, CREATE_NEW}) {
      HANDLE file = CreateFileW(path.c_str(), kAccess, 0, nullptr, disposition, kFlags, nullptr);
      if (file != INVALID_HANDLE_VALUE) return file;
      const DWORD error = GetLastError();
      if (error == (disposition == OPEN_EXISTING ? ERROR_FILE_NOT_FOUND : ERROR_FILE_EXISTS)) {
        continue;
      }
      errno = OpenFailure(path, error);
      return INVALID_HANDLE_VALUE;
    }
  }
  // Neither there to be opened nor free to be made, time after time: a link that leads nowhere.
  errno = ELOOP;
  return INVALID_HANDLE_VALUE;
}

// What makes the open file no lock of ours: a reparse point or no disk file (ELOOP), a file that a
// link leads to (ELOOP), or another user's (EPERM); 0 when it is ours.
int LockFileProblem(HANDLE file, const std::wstring& path) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileInformationByHandle(file, &info) == 0 ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
      GetFileType(file) != FILE_TYPE_DISK || !IsNamedBy(file, path)) {
    return ELOOP;
  }
  return BelongsToAnotherUser(file) ? EPERM : 0;
}

// Whether path still names the file held open, itself: Windows lets no other program rename or
// remove a file held unshared, but Wine lets the programs of its Unix side do both.
bool IsStillAt(HANDLE file, const std::string& path) {
  FileIdentity held;
  FileIdentity named;
  return IdentityOfOpen(file, held) && IdentityOf(path, named) && held == named &&
         IsNamedBy(file, Widen(path));
}

}  // namespace

int TakeLock(const std::string& path) {
  const std::wstring wide = Widen(path);
  if (const int problem = LockPlaceProblem(wide)) {
    errno = problem;
    return -1;
  }
  HANDLE file = OpenLockFile(wide);
  if (file == INVALID_HANDLE_VALUE) return -1;
  if (const int problem = LockFileProblem(file, wide)) {
    CloseHandle(file);
    errno = problem;
    return -1;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDWR | _O_BINARY);
  if (fd < 0) CloseHandle(file);
  return fd;
}

// Deleted through the handle, so that what is deleted is the file held, never what the name leads
// to now. A run killed outright leaves its lock file; the next run takes it, since no process
// holds it, and removes it at its end.
void ReleaseLock(const std::string& path, int fd) {
  HANDLE file = HandleOf(fd);
  if (IsStillAt(file, path)) {
    FILE_DISPOSITION_INFO dispose{};
    dispose.DeleteFile = TRUE;
    SetFileInformationByHandle(file, FileDispositionInfo, &dispose, sizeof dispose);
  }
  _close(fd);
}

std::string FileOwnerName(const std::string& path) {
  HANDLE file = OpenForOwner(Widen(path));
  if (file == INVALID_HANDLE_VALUE) return {};
  std::string name;
  WithOwnerOf(file, [&name](PSID owner) {
    wchar_t user[256];
    wchar_t domain[256];
    DWORD user_size = 256;
    DWORD domain_size = 256;
    SID_NAME_USE use{};
    if (LookupAccountSidW(nullptr, owner, user, &user_size, domain, &domain_size, &use)) {
      name = Narrow(domain_size > 0 ? std::wstring(domain) + L"\\" + user : std::wstring(user));
      return true;
    }
    LPWSTR text = nullptr;
    if (!ConvertSidToStringSidW(owner, &text)) return false;
    name = Narrow(text);
    LocalFree(text);
    return true;
  });
  CloseHandle(file);
  return name;
}

std::string FileNameKey(std::string_view name) {
  const std::wstring wide = Widen(name);
  const bool is_path = wide.find_first_of(L"\\/:") != std::wstring::npos;
  return KeyOf(is_path ? FullPath(wide) : wide);
}

bool SameFileName(std::string_view a, std::string_view b) {
  return KeyOf(FullPath(Widen(a))) == KeyOf(FullPath(Widen(b)));
}

// A short name is at most eight characters, a dot and three more, and no blank; Windows makes
// one with a "~" for a file whose name is not of that form. Any other name is the file's own.
bool MayBeShortName(std::string_view name) {
  if (name.find('~') == std::string_view::npos || name.find(' ') != std::string_view::npos) {
    return false;
  }
  const std::wstring wide = Widen(name);
  const std::size_t dot = wide.find(L'.');
  if (dot == std::wstring::npos) return wide.size() <= 8;
  return dot <= 8 && wide.size() - dot - 1 <= 3 && wide.find(L'.', dot + 1) == std::wstring::npos;
}

std::optional<std::string> LongName(const std::string& path) {
  if (!MayBeShortName(FileNamePart(path))) return std::nullopt;
  const std::wstring wide = Widen(path);
  std::wstring found(GetLongPathNameW(wide.c_str(), nullptr, 0), L'\0');
  // The size asked for counts the terminating zero, and the name written does not; 0 is a failure
  // (nothing there, most often), and so is a larger size, where the folder changed in between.
  const DWORD written = found.empty() ? 0
                                      : GetLongPathNameW(wide.c_str(), found.data(),
                                                         static_cast<DWORD>(found.size()));
  if (written == 0 || written >= found.size()) return std::nullopt;
  found.resize(written);
  return Narrow(std::wstring_view(found).substr(found.size() - LastNameLength(found)));
}

// Committed memory, which Windows gives zero pages on first touch; it has no huge pages for a
// process without a special right.
void* AllocateLarge(std::size_t size) {
  return ::VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void ReadyLarge(void*, std::size_t) {}

void UseHugePages(bool) {}

void FreeLarge(void* data, std::size_t) {
  if (data != nullptr) (void)::VirtualFree(data, 0, MEM_RELEASE);
}

// The C runtime's default; Windows has no unnamed files, the one use of many open files at once.
std::size_t RaiseOpenFileLimit() { return 512; }

// Windows has no limit of the size a process may give a file.
void FailWritesBeyondFileSizeLimit() {}

unsigned long ProcessId() { return GetCurrentProcessId(); }

void CheckPathLimits(const std::string& path) {
  const std::wstring full = FullPath(Widen(path));
  if (LastNameLength(full) > kMaxName) {
    throw FileError(
        Format(Translate("cannot write %1$s: the file name is longer than %2$d characters"), path,
               kMaxName));
  }
  const std::size_t limit = IsVerbatim(full) ? kMaxVerbatimPath : kMaxPath;
  if (full.size() > limit) {
    throw FileError(Format(Translate("cannot write %1$s: the path is longer than %2$d characters"),
                           path, limit));
  }
}

std::string FileNameProblem(std::string_view name) { return WindowsFileNameProblem(name); }

int SpellAsWritten(const std::string& path) {
  const std::wstring wide = Widen(path);
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW(wide.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  FindClose(search);
  const std::size_t folder = wide.find_last_of(L"\\/:") + 1;  // 0 when there is no folder part
  const std::wstring written = wide.substr(folder);
  const std::wstring there = found.cFileName;
  // Only a name that differs in case alone: one that Windows resolved otherwise (a trailing dot
  // dropped, a short name) is left as it is.
  if (written == there ||
      CompareStringOrdinal(written.data(), static_cast<int>(written.size()), there.data(),
                           static_cast<int>(there.size()), TRUE) != CSTR_EQUAL) {
    return 0;
  }
  const std::wstring from = wide.substr(0, folder) + there;
  if (!MoveFileExW(from.c_str(), wide.c_str(), 0)) return FailWithLastError();
  // Windows renames a file to its own name in other case; Wine reports success and keeps the old
  // spelling. Through a temporary name (one that a later run would clear away) it works on both.
  search = FindFirstFileW(wide.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  FindClose(search);
  if (written == found.cFileName) return 0;
  const std::wstring temporary = wide.substr(0, folder) + L".tomilconv-" +
                                 std::to_wstring(GetCurrentProcessId()) + L"-case.tmp";
  if (!MoveFileExW(from.c_str(), temporary.c_str(), 0)) return FailWithLastError();
  return MoveFileExW(temporary.c_str(), wide.c_str(), 0) ? 0 : FailWithLastError();
}

Folder::Folder(const std::string& path) : path_(path) {
  if (!path_.empty() && !IsFolderDelimiter(path_.back())) path_ += FolderSeparator();
  // Opened by its path without the delimiter that ends it (but for a root, "C:\" or "\"), so that
  // a file of that name is told as no folder.
  std::string opened = path_.empty() ? "." : path_;
  if (opened.size() > 1 && opened[opened.size() - 2] != ':' && IsFolderDelimiter(opened.back()) &&
      !IsFolderDelimiter(opened[opened.size() - 2])) {
    opened.pop_back();
  }
  // Without FILE_SHARE_DELETE: nobody may rename or remove the folder while the run holds it.
  HANDLE folder =
      CreateFileW(Widen(opened).c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) {
    error_ = ErrnoOf(GetLastError());
    return;
  }
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(folder, &information) ||
      (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    CloseHandle(folder);
    error_ = ENOTDIR;
    return;
  }
  handle_ = reinterpret_cast<std::intptr_t>(folder);
}

void Folder::LetGo() noexcept {
  if (IsOpen()) CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = kNone;
}

// Since nobody can rename or remove the held folder, its path leads to it for as long as it is
// held: the files in it are reached by their paths.
namespace {

int NotOpen(const Folder& folder) {
  errno = folder.Error();
  return -1;
}

}  // namespace

bool BelongsToAnotherUser(int fd) { return BelongsToAnotherUser(HandleOf(fd)); }

int OpenRegularFile(const Folder& folder, const std::string& name) {
  return folder.IsOpen() ? OpenRegularFile(folder.PathOf(name)) : NotOpen(folder);
}

int CreateExclusive(const Folder& folder, const std::string& name) {
  return folder.IsOpen() ? CreateExclusive(folder.PathOf(name)) : NotOpen(folder);
}

// Windows has no files without a name: every output goes through a named temporary file.
int CreateUnnamed(const Folder&) {
  errno = EOPNOTSUPP;
  return -1;
}

int LinkUnnamed(int, const Folder&, const std::string&) {
  errno = EOPNOTSUPP;
  return -1;
}

int Replace(const Folder& folder, const std::string& from, const std::string& to) {
  return folder.IsOpen() ? Replace(folder.PathOf(from), folder.PathOf(to)) : NotOpen(folder);
}

int Remove(const Folder& folder, const std::string& name) {
  return folder.IsOpen() ? Remove(folder.PathOf(name)) : NotOpen(folder);
}

int SpellAsWritten(const Folder& folder, const std::string& name) {
  return folder.IsOpen() ? SpellAsWritten(folder.PathOf(name)) : NotOpen(folder);
}

// Through the file's handle, a reparse point itself: the attributes of whatever a link there leads
// to stay as they are. The times, given as 0, stay too, and with them the file's stamp.
void Hide(const Folder& folder, const std::string& name) {
  if (!folder.IsOpen()) return;
  HANDLE file =
      CreateFileW(Widen(folder.PathOf(name)).c_str(), FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                  FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  FILE_BASIC_INFO basic{};
  if (GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic) &&
      (basic.FileAttributes & FILE_ATTRIBUTE_HIDDEN) == 0) {
    // NORMAL stands for no attribute at all, and goes with none.
    basic.FileAttributes =
        (basic.FileAttributes & ~DWORD{FILE_ATTRIBUTE_NORMAL}) | FILE_ATTRIBUTE_HIDDEN;
    basic.CreationTime.QuadPart = 0;
    basic.LastAccessTime.QuadPart = 0;
    basic.LastWriteTime.QuadPart = 0;
    basic.ChangeTime.QuadPart = 0;
    SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic);
  }
  CloseHandle(file);
}

bool IdentityOf(const Folder& folder, const std::string& name, FileIdentity& identity) {
  if (!folder.IsOpen()) return NotOpen(folder) == 0;
  return IdentityOf(folder.PathOf(name), identity);
}

int ListFolder(const Folder& folder, std::vector<std::string>& names) {
  if (!folder.IsOpen()) return NotOpen(folder);
  std::error_code error;
  const std::filesystem::path path = PathFromUtf8(folder.Path().empty() ? "." : folder.Path());
  for (std::filesystem::directory_iterator entry(path, error), end; !error && entry != end;
       entry.increment(error)) {
    names.push_back(Utf8FromPath(entry->path().filename()));
  }
  if (!error) return 0;
  // The library reports a Windows call's failure by its Windows code, which no errno value is.
  if (error.category() == std::system_category()) {
    errno = ErrnoOf(static_cast<DWORD>(error.value()));
    return -1;
  }
  const int value = error.default_error_condition().value();
  errno = value != 0 ? value : EIO;
  return -1;
}

int TakeLock(const Folder& folder, const std::string& name) {
  return folder.IsOpen() ? TakeLock(folder.PathOf(name)) : NotOpen(folder);
}

void ReleaseLock(const Folder& folder, const std::string& name, int fd) {
  ReleaseLock(folder.PathOf(name), fd);
}

std::string FileOwnerName(const Folder& folder, const std::string& name) {
  return folder.IsOpen() ? FileOwnerName(folder.PathOf(name)) : std::string();
}

std::string ErrorText(int error) {
  std::string text = CommonSystemErrorText(error);
  if (text.empty()) text = WindowsErrorText(error);
  return text.empty() ? std::string(std::strerror(error)) : text;
}

}  // namespace tomil::platform

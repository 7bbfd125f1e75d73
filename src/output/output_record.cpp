#include "output/output_record.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <optional>
#include <utility>

#include "base/translation.h"
#include "output/atomic_file.h"
#include "output/own_files.h"

namespace tomil {
namespace {

// The first line says what the file is and for which summary; a file that does not start with it
// is no record of ours. Records of earlier versions list names without stamps.
constexpr std::string_view kHeading = "# tomilconv record 2: files written here for ";
constexpr std::string_view kNamesOnlyHeading = "# tomilconv: files written here for ";

// No line of a sound record is longer: four numbers and a name of at most 255 bytes, each of which
// may be escaped as three.
constexpr std::size_t kLongestLine = 4096;
// A record up to this size is read as it is; a larger one only where its folder holds enough
// files for it, at most this much a file.
constexpr std::uint64_t kAlwaysPlausible = std::uint64_t{16} << 20;
constexpr std::uint64_t kMostPerFile = 1024;

// A name goes on a line of its own: the few characters that would break the line are written as
// "%" and two hexadecimal digits.
void AppendEscaped(std::string& line, std::string_view name) {
  for (const char c : name) {
    if (c == '%' || c == '\n' || c == '\r') {
      constexpr char kDigits[] = "0123456789ABCDEF";
      const auto byte = static_cast<unsigned char>(c);
      line += {'%', kDigits[byte >> 4], kDigits[byte & 15]};
    } else {
      line += c;
    }
  }
}

// A number of a stamp and the blank that follows it.
template <typename Number>
void AppendNumber(std::string& line, Number number) {
  char digits[24];
  const char* end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  line.append(digits, static_cast<std::size_t>(end - digits));
  line += ' ';
}

void AppendStamp(std::string& line, const platform::FileStamp& stamp) {
  AppendNumber(line, stamp.identity.device);
  AppendNumber(line, stamp.identity.file);
  AppendNumber(line, stamp.size);
  AppendNumber(line, stamp.modified);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Nothing where the text is no escaped name.
std::optional<std::string> Unescaped(std::string_view text) {
  std::string name;
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (text[k] != '%') {
      name += text[k];
      continue;
    }
    if (k + 2 >= text.size()) return std::nullopt;
    const int high = HexDigit(text[k + 1]);
    const int low = HexDigit(text[k + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    name += static_cast<char>(high * 16 + low);
    k += 2;
  }
  return name;
}

// A name that stands for a file of the record's folder and nothing else: no NUL (which would end
// it early in every system call), no delimiter, nothing the platform cannot take, none of the
// converter's own files.
bool IsPlainFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('\0') == std::string::npos &&
         platform::FileNameProblem(name).empty() && !IsReservedName(name);
}

// Takes the next number and the blank after it from text.
template <typename Number>
bool TakeNumber(std::string_view& text, Number& number) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end == text.data() + text.size() || *end != ' ') return false;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()) + 1);
  return true;
}

// One line of a record of files with stamps: nothing where it is not one.
std::optional<RecordedFile> ParseStampedLine(std::string_view line) {
  RecordedFile file;
  platform::FileStamp& stamp = file.stamp;
  if (!TakeNumber(line, stamp.identity.device) || !TakeNumber(line, stamp.identity.file) ||
      !TakeNumber(line, stamp.size) || !TakeNumber(line, stamp.modified)) {
    return std::nullopt;
  }
  std::optional<std::string> name = Unescaped(line);
  if (!name || !IsPlainFileName(*name)) return std::nullopt;
  file.name = std::move(*name);
  return file;
}

std::optional<RecordedFile> ParseNameLine(std::string_view line) {
  std::optional<std::string> name = Unescaped(line);
  if (!name || !IsPlainFileName(*name)) return std::nullopt;
  return RecordedFile{std::move(*name), {}};
}

// The lines of an open file, each read as it is needed and at most kLongestLine long, up to the
// size the file had when it was opened.
class LineReader {
 public:
  LineReader(Env& env, int fd, std::uint64_t size) : env_(env), fd_(fd), left_(size) {}

  // The next line, without its line break (and a CR before it, for a record edited on Windows):
  // false at the end, and with failed() or too_long() where the line could not be read.
  bool Next(std::string& line) {
    line.clear();
    for (;;) {
      if (start_ == end_ && !Fill()) return !line.empty() && !failed_;
      char* break_at = std::find(buffer_ + start_, buffer_ + end_, '\n');
      line.append(buffer_ + start_, break_at);
      start_ = static_cast<std::size_t>(break_at - buffer_);
      if (line.size() > kLongestLine) {
        too_long_ = true;
        return false;
      }
      if (start_ < end_) {
        ++start_;
        if (line.ends_with('\r')) line.pop_back();
        return true;
      }
    }
  }
  bool failed() const { return failed_; }
  bool too_long() const { return too_long_; }
  int error() const { return error_; }

 private:
  bool Fill() {
    if (left_ == 0) return false;
    long got = 0;
    do {
      got = env_.Read(fd_, buffer_,
                      static_cast<std::size_t>(std::min<std::uint64_t>(left_, sizeof buffer_)));
    } while (got < 0 && errno == EINTR);
    if (got <= 0) {
      failed_ = got < 0;
      error_ = errno;
      left_ = 0;
      return false;
    }
    start_ = 0;
    end_ = static_cast<std::size_t>(got);
    left_ -= static_cast<std::uint64_t>(got);
    return true;
  }

  Env& env_;
  const int fd_;
  std::uint64_t left_;
  char buffer_[64 * 1024];
  std::size_t start_ = 0;
  std::size_t end_ = 0;
  bool failed_ = false;
  bool too_long_ = false;
  int error_ = 0;
};

// A record that cannot be trusted (Damaged) or read (Unreadable), and why.
OutputRecord Refused(OutputRecord::State state, std::string problem) {
  OutputRecord record;
  record.state = state;
  record.problem = std::move(problem);
  return record;
}

OutputRecord Damaged(const std::string& path, const char* why) {
  return Refused(OutputRecord::State::Damaged, Format(why, path));
}

OutputRecord Unreadable(const std::string& path, int error) {
  return Refused(
      OutputRecord::State::Unreadable,
      error == EACCES || error == EPERM
          ? Format(Translate("cannot read the record %1$s (%2$s): it may belong to another user"),
                   path, platform::ErrorText(error))
          : Format(Translate("cannot read the record %1$s: %2$s"), path,
                   platform::ErrorText(error)));
}

// Another user could name anyone's files in it, with their stamps, and have them removed.
OutputRecord AnotherUsersRecord(const Folder& folder, const std::string& name) {
  const std::string path = folder.PathOf(name);
  const std::string owner = platform::FileOwnerName(folder, name);
  return Refused(
      OutputRecord::State::Unreadable,
      owner.empty()
          ? Format(Translate("the record %s belongs to another user; remove it, or ask its owner"),
                   path)
          : Format(Translate("the record %1$s belongs to another user (%2$s); remove it, or ask "
                             "its owner"),
                   path, owner));
}

// Whether a record of size bytes is one its folder could need: one line a file it holds, at most.
bool PlausibleSize(Env& env, const Folder& folder, std::uint64_t size) {
  if (size <= kAlwaysPlausible) return true;
  std::vector<std::string> names;
  if (env.ListFolder(folder, names) != 0) return false;
  return size <= kAlwaysPlausible + kMostPerFile * names.size();
}

// The summary name that a heading line names, for a heading of either kind; nothing where the
// line is no heading. names_only: the record lists names without stamps.
std::optional<std::string> SummaryOfHeading(std::string_view line, bool& names_only) {
  names_only = line.starts_with(kNamesOnlyHeading);
  if (!names_only && !line.starts_with(kHeading)) return std::nullopt;
  return Unescaped(line.substr((names_only ? kNamesOnlyHeading : kHeading).size()));
}

OutputRecord ReadLines(LineReader& lines, const std::string& name, const std::string& path) {
  std::string line;
  bool names_only = false;
  const std::optional<std::string> summary =
      lines.Next(line) ? SummaryOfHeading(line, names_only) : std::nullopt;
  if (!summary) {
    if (lines.failed()) return Unreadable(path, lines.error());
    return Damaged(path, Translate("the record %s does not start as a record of the converter "
                                   "does"));
  }
  if (platform::FileNameKey(RecordName(*summary)) != platform::FileNameKey(name)) {
    return Damaged(path, Translate("the record %s names another export than the one its name "
                                   "stands for"));
  }
  OutputRecord record;
  record.state = OutputRecord::State::Read;
  while (lines.Next(line)) {
    std::optional<RecordedFile> file = names_only ? ParseNameLine(line) : ParseStampedLine(line);
    if (!file) {
      return Damaged(path, Translate("the record %s holds a line that names no file of its "
                                     "folder"));
    }
    record.files.push_back(std::move(*file));
  }
  if (lines.failed()) return Unreadable(path, lines.error());
  if (lines.too_long()) {
    return Damaged(path, Translate("the record %s holds a line longer than any record writes"));
  }
  return record;
}

}  // namespace

OutputRecord ReadOutputRecord(Env& env, const Folder& folder, const std::string& name,
                              RecordOwner owner) {
  const std::string record_path = folder.PathOf(name);
  // Only a regular file of that name: never read through a link.
  const int fd = env.OpenRegularFile(folder, name);
  if (fd < 0) {
    if (errno == ENOENT) return {};
    if (errno == ELOOP || errno == EINVAL) {
      // Not replaced either: a rename cannot put a file in a folder's place.
      return Refused(OutputRecord::State::Unreadable,
                     Format(Translate("the record %s is no regular file"), record_path));
    }
    return Unreadable(record_path, errno);
  }
  platform::FileStamp stamp;
  OutputRecord record;
  if (!env.StampOf(fd, stamp)) {
    record = Unreadable(record_path, errno);
  } else if (owner == RecordOwner::Ours && env.BelongsToAnotherUser(fd)) {
    record = AnotherUsersRecord(folder, name);
  } else if (!PlausibleSize(env, folder, stamp.size)) {
    record = Damaged(record_path, Translate("the record %s is larger than a record of its folder "
                                            "can be"));
  } else {
    LineReader lines(env, fd, stamp.size);
    record = ReadLines(lines, name, record_path);
  }
  env.Close(fd);
  return record;
}

// Pieces of this size go to the file: a write each, and little memory.
constexpr std::size_t kRecordPiece = 256 << 10;

OutputRecordWriter::OutputRecordWriter(Env& env, const Folder& folder,
                                       std::string_view summary_name)
    : env_(env), folder_(folder), name_(RecordName(summary_name)), file_(env, folder, name_) {
  piece_.reserve(kRecordPiece + kLongestLine);
  piece_ += kHeading;
  AppendEscaped(piece_, summary_name);
  piece_ += '\n';
}

void OutputRecordWriter::Add(std::string_view name, const platform::FileStamp& stamp) {
  AppendStamp(piece_, stamp);
  AppendEscaped(piece_, name);
  piece_ += '\n';
  WriteIfFull();
}

void OutputRecordWriter::WriteIfFull() {
  if (piece_.size() < kRecordPiece) return;
  file_.Write(piece_);
  piece_.clear();
}

void OutputRecordWriter::Commit() {
  file_.Write(piece_);
  piece_.clear();
  file_.Commit();
  // Also a record left as it was: one that an earlier version wrote shows until it is hidden.
  env_.Hide(folder_, name_);
}

}  // namespace tomil

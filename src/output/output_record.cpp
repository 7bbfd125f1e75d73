#include "output/output_record.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <iterator>
#include <sstream>

#include "output/atomic_file.h"
#include "output/own_files.h"
#include "platform/platform.h"

namespace tomil {
namespace {

// The first line says what the file is; a file that does not start with it is no record of ours.
constexpr std::string_view kHeading = "# tomilconv: files written here for ";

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

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Empty where the line is no escaped name.
std::string Unescaped(std::string_view line) {
  std::string name;
  for (std::size_t k = 0; k < line.size(); ++k) {
    if (line[k] != '%') {
      name += line[k];
      continue;
    }
    if (k + 2 >= line.size()) return {};
    const int high = HexDigit(line[k + 1]);
    const int low = HexDigit(line[k + 2]);
    if (high < 0 || low < 0) return {};
    name += static_cast<char>(high * 16 + low);
    k += 2;
  }
  return name;
}

bool IsPlainFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && platform::FileNameProblem(name).empty() &&
         !IsReservedName(name);
}

// The regular file at path whole; nothing where there is none or it cannot be read.
std::optional<std::string> ReadWhole(Env& env, const std::string& path) {
  const int fd = env.OpenRegularFile(path);
  if (fd < 0) return std::nullopt;
  std::string text;
  char block[16 * 1024];
  long got = 0;
  while ((got = env.Read(fd, block, sizeof block)) > 0 || (got < 0 && errno == EINTR)) {
    if (got > 0) text.append(block, static_cast<std::size_t>(got));
  }
  env.Close(fd);
  if (got < 0) return std::nullopt;
  return text;
}

}  // namespace

std::string OutputRecordPath(const std::string& output_dir, std::string_view summary_name) {
  return output_dir + RecordName(summary_name);
}

std::optional<std::vector<std::string>> ReadOutputRecord(Env& env, const std::string& record_path) {
  // Only a regular file of that name: never read through a link.
  const std::optional<std::string> text = ReadWhole(env, record_path);
  if (!text) return std::nullopt;
  std::istringstream in(*text);
  std::string line;
  if (!std::getline(in, line) || !std::string_view(line).starts_with(kHeading)) return std::nullopt;
  std::vector<std::string> names;
  while (std::getline(in, line)) {
    if (line.ends_with('\r')) line.pop_back();  // the record edited by hand on Windows
    std::string name = Unescaped(line);
    if (IsPlainFileName(name)) names.push_back(std::move(name));
  }
  return names;
}

void WriteOutputRecord(Env& env, const std::string& record_path, std::string_view summary_name,
                       std::vector<std::string_view> names) {
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  // A record of a large tree lists a million names: its text is made in one piece.
  std::size_t size = kHeading.size() + summary_name.size() + 1;
  for (const std::string_view name : names) size += name.size() + 1;
  std::string text;
  text.reserve(size);
  text += kHeading;
  AppendEscaped(text, summary_name);
  text += '\n';
  for (const std::string_view name : names) {
    AppendEscaped(text, name);
    text += '\n';
  }
  WriteFileAtomically(env, record_path, text);
}

}  // namespace tomil

#include "output/output_record.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>

#include "base/utf8_path.h"
#include "output/atomic_file.h"
#include "output/own_files.h"
#include "platform/platform.h"

namespace tomil {
namespace {

// The first line says what the file is; a file that does not start with it is no record of ours.
constexpr std::string_view kHeading = "# tomilconv: files written here for ";

// A name goes on a line of its own: the few characters that would break the line are written as
// "%" and two hexadecimal digits.
std::string Escaped(std::string_view name) {
  std::string line;
  for (const char c : name) {
    if (c == '%' || c == '\n' || c == '\r') {
      constexpr char kDigits[] = "0123456789ABCDEF";
      const auto byte = static_cast<unsigned char>(c);
      line += {'%', kDigits[byte >> 4], kDigits[byte & 15]};
    } else {
      line += c;
    }
  }
  return line;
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

}  // namespace

std::string OutputRecordPath(const std::string& output_dir, std::string_view summary_name) {
  return output_dir + RecordName(summary_name);
}

std::optional<std::vector<std::string>> ReadOutputRecord(const std::string& record_path) {
  // Only a regular file of that name: never read through a link.
  const int fd = platform::OpenRegularFile(record_path);
  if (fd < 0) return std::nullopt;
  platform::Close(fd);
  std::ifstream in(PathFromUtf8(record_path), std::ios::binary);
  std::string line;
  if (!std::getline(in, line) || !std::string_view(line).starts_with(kHeading)) return std::nullopt;
  std::vector<std::string> names;
  while (std::getline(in, line)) {
    if (line.ends_with('\r')) line.pop_back();  // the record edited by hand on Windows
    std::string name = Unescaped(line);
    if (IsPlainFileName(name)) names.push_back(std::move(name));
  }
  if (in.bad()) return std::nullopt;
  return names;
}

void WriteOutputRecord(const std::string& record_path, std::string_view summary_name,
                       std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  std::string text = std::string(kHeading) + Escaped(summary_name) + "\n";
  for (const std::string& name : names) text += Escaped(name) + "\n";
  WriteFileAtomically(record_path, text);
}

}  // namespace tomil

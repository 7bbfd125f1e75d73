#include "app/run_paths.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "base/utf8_path.h"

namespace tomil {
namespace {

// The characters that end a folder part: on Windows a drive's colon ends one as a backslash does.
bool IsDelimiter(char c, PathStyle style) {
  return style == PathStyle::Windows ? (c == '\\' || c == ':') : c == '/';
}

// The characters at which the base folder is cut from the program's folder. On Windows a forward
// slash counts here, although it never splits a folder part, and a colon does not.
bool IsParentSeparator(char c, PathStyle style) {
  return c == '/' || (style == PathStyle::Windows && c == '\\');
}

char Separator(PathStyle style) { return style == PathStyle::Windows ? '\\' : '/'; }

std::string_view TempFolder(PathStyle style) {
  return style == PathStyle::Windows ? "temp\\" : "temp/";
}

// Length of the folder part: one past the last delimiter, 0 when there is none.
std::size_t FolderLength(std::string_view path, PathStyle style) {
  for (std::size_t end = path.size(); end > 0; --end) {
    if (IsDelimiter(path[end - 1], style)) {
      return end;
    }
  }
  return 0;
}

// The program's folder without its final separator. A separator that follows another delimiter,
// or starts the path, stays: it is a root (C:\ or /), and the parent of a root is the root itself.
std::string_view ProgramFolder(std::string_view programPath, PathStyle style) {
  std::string_view folder = FolderPart(programPath, style);
  const std::size_t size = folder.size();
  if (size >= 2 && folder[size - 1] == Separator(style) && !IsDelimiter(folder[size - 2], style)) {
    folder.remove_suffix(1);
  }
  return folder;
}

std::string_view BaseDir(std::string_view programFolder, PathStyle style) {
  for (std::size_t end = programFolder.size(); end > 0; --end) {
    if (IsParentSeparator(programFolder[end - 1], style)) {
      return programFolder.substr(0, end);
    }
  }
  return {};
}

// Blanks and control characters separate items. Bytes above 127 are ordinary characters, so the
// comparison is made unsigned.
bool IsItemSeparator(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Moves past separators and past pairs of double quotes that open an item, so that an empty
// quoted item leaves nothing behind.
std::size_t SkipToItem(std::string_view line, std::size_t pos) {
  for (;;) {
    while (pos < line.size() && IsItemSeparator(line[pos])) {
      ++pos;
    }
    if (line.substr(pos, 2) != "\"\"") {
      return pos;
    }
    pos += 2;
  }
}

// Reads one item from pos on, dropping its quotes; returns the position after it.
std::size_t ReadItem(std::string_view line, std::size_t pos, std::string& item) {
  while (pos < line.size() && !IsItemSeparator(line[pos])) {
    if (line[pos] != '"') {
      item += line[pos++];
      continue;
    }
    const std::size_t close = line.find('"', pos + 1);
    const std::size_t end = close == std::string_view::npos ? line.size() : close;
    item.append(line.substr(pos + 1, end - pos - 1));
    pos = close == std::string_view::npos ? end : close + 1;
  }
  return pos;
}

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool IsWindowsSeparator(char c) { return c == '\\' || c == '/'; }

// The argument with the platform's own separator: Windows reads "/" as "\".
std::string WithSeparators(std::string_view argument, PathStyle style) {
  std::string path(argument);
  if (style == PathStyle::Windows) std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

}  // namespace

bool NamesItsFile(std::string_view argument, PathStyle style) {
  if (style == PathStyle::Posix) return argument.starts_with('/');
  const bool drive = argument.size() >= 2 && IsAsciiLetter(argument[0]) && argument[1] == ':';
  const bool network =
      argument.size() >= 2 && IsWindowsSeparator(argument[0]) && IsWindowsSeparator(argument[1]);
  return drive || network;
}

std::string_view FolderPart(std::string_view path, PathStyle style) {
  return path.substr(0, FolderLength(path, style));
}

std::string_view FileNamePart(std::string_view path, PathStyle style) {
  return path.substr(FolderLength(path, style));
}

RunPaths ResolveRunPaths(std::string_view programPath, std::string_view firstArgument,
                         PathStyle style) {
  RunPaths paths;
  if (!NamesItsFile(firstArgument, style)) {
    paths.SourcePath = BaseDir(ProgramFolder(programPath, style), style);
  }
  paths.SourcePath += WithSeparators(firstArgument, style);
  paths.SummaryPath = FolderPart(paths.SourcePath, style);
  paths.SummaryPath += TempFolder(style);
  paths.SummaryPath += FileNamePart(paths.SourcePath, style);
  paths.OutputDir = FolderPart(paths.SummaryPath, style);
  return paths;
}

bool SelectPlaced(std::size_t argumentCount) { return argumentCount == 2; }

std::vector<std::string> ExportArguments(std::string_view programPath,
                                         const std::vector<std::string>& arguments,
                                         const std::function<bool(const std::string&)>& namesFile,
                                         PathStyle style) {
  if (arguments.size() >= 2 &&
      namesFile(ResolveRunPaths(programPath, arguments[1], style).SourcePath)) {
    return arguments;
  }
  return {arguments.empty() ? std::string() : arguments.front()};
}

bool NamesExistingFile(const std::string& path) {
  std::error_code failure;
  const std::filesystem::file_status status = std::filesystem::status(PathFromUtf8(path), failure);
  return std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

std::string ChooserStartFolder(std::string_view programPath, const std::string& documents,
                               const std::function<bool(const std::string&)>& isFolder,
                               PathStyle style) {
  const std::string_view base = BaseDir(ProgramFolder(programPath, style), style);
  if (!base.empty()) {
    const std::string data = std::string(base) + "data";
    if (isFolder(data)) return data;
  }
  return documents;
}

std::vector<std::string> ProgramArguments(int argc, const char* const* argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) {
    if (argv[i] != nullptr && argv[i][0] != '\0') {
      arguments.emplace_back(argv[i]);
    }
  }
  return arguments;
}

std::vector<std::string> SplitWindowsCommandLine(std::string_view commandLine) {
  std::vector<std::string> items;
  std::size_t pos = SkipToItem(commandLine, 0);
  while (pos < commandLine.size()) {
    std::string item;
    pos = ReadItem(commandLine, pos, item);
    // Only a quote left open at the very end yields an empty item; like the end, it is no item.
    if (!item.empty()) {
      items.push_back(std::move(item));
    }
    pos = SkipToItem(commandLine, pos);
  }
  return items;
}

}  // namespace tomil

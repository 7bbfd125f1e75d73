#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tomil {

// How a platform writes paths: POSIX splits folders at "/" only; Windows at "\" and after a
// drive's ":", while "/" does not split.
enum class PathStyle { Posix, Windows };

#ifdef _WIN32
inline constexpr PathStyle kNativePathStyle = PathStyle::Windows;
#else
inline constexpr PathStyle kNativePathStyle = PathStyle::Posix;
#endif

struct RunPaths {
  std::string SourcePath;   // the first argument, after the base folder unless it is absolute
  std::string SummaryPath;  // the source's folder, then "temp", then the source's file name
  std::string OutputDir;    // the summary's folder, ending with a delimiter
};

// Everything up to and including the last delimiter; empty when there is none.
std::string_view FolderPart(std::string_view path, PathStyle style);
// Everything after the last delimiter.
std::string_view FileNamePart(std::string_view path, PathStyle style);

// Whether the argument names its file without the base folder: on POSIX a path from the root; on
// Windows one from a drive's root ("C:\x.xml", "C:/x.xml"), a network path ("\\server\share\x.xml")
// or one that names a drive without its root ("C:x.xml", from that drive's current folder, which no
// folder of ours can precede).
bool NamesItsFile(std::string_view argument, PathStyle style);

// Derives the run's paths from the program's own path and the first argument (empty when none was
// given). An argument that NamesItsFile is the source as it is (a file dropped on the program,
// "Open with", a desktop entry); any other is appended to the base folder, the parent of the
// program's folder, or the root when the program sits in or just below it. On Windows "/" in the
// argument separates folders as "\" does, as the system reads it, and is written as "\". Checks
// nothing: a missing file or folder is the pass's to meet.
RunPaths ResolveRunPaths(std::string_view programPath, std::string_view firstArgument,
                         PathStyle style = kNativePathStyle);

// The selection of placed persons is on exactly when the program got two arguments.
bool SelectPlaced(std::size_t argumentCount);

// The exports a window run converts, in turn: every argument where several files were handed over
// at once (two or more arguments, the second naming an existing file, as a desktop passes the files
// dropped on the program); otherwise the first argument alone, or an empty one when there is none,
// and any second argument only switches on SelectPlaced. A second argument names the file that
// ResolveRunPaths makes of it; namesFile says whether something other than a folder is there.
std::vector<std::string> ExportArguments(std::string_view programPath,
                                         const std::vector<std::string>& arguments,
                                         const std::function<bool(const std::string&)>& namesFile,
                                         PathStyle style = kNativePathStyle);

// Whether something other than a folder is at path (UTF-8), as the system sees it now.
bool NamesExistingFile(const std::string& path);

// Where the file chooser opens: the folder "data" beside the program's folder, where the described
// layout keeps the exports (the program in bin, the exports in data), when it is a folder
// (isFolder); otherwise the user's documents. Empty when neither is known.
std::string ChooserStartFolder(std::string_view programPath, const std::string& documents,
                               const std::function<bool(const std::string&)>& isFolder,
                               PathStyle style = kNativePathStyle);

// The arguments as the program counts them on POSIX: argv after the program name, without empty
// ones, as an empty quoted item is no item on Windows.
std::vector<std::string> ProgramArguments(int argc, const char* const* argv);

// Splits a Windows command line into its items, the program name first: runs of blanks and
// control characters separate items, a double quote opens a stretch that runs to the next double
// quote or the end (the quotes are dropped), and two double quotes at the start of an item are
// skipped, so an empty quoted item is no item.
std::vector<std::string> SplitWindowsCommandLine(std::string_view commandLine);

// The running program's real path (/proc/self/exe on Linux, GetModuleFileNameW on Windows), not
// the name it was started by. Throws Error when the system cannot tell it.
std::string ProgramPath();

// The window program's arguments, in UTF-8: on POSIX those of ProgramArguments; on Windows the
// items after the program name of the command line the system reports (GetCommandLineW), split by
// SplitWindowsCommandLine.
std::vector<std::string> CommandLineArguments(int argc, const char* const* argv);

}  // namespace tomil

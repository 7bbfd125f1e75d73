// The command-line program on Windows as a script there starts it: a real process with a command
// line of the test's making, in a folder of the test's; what it says, its exit status and the files
// it leaves.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "base/utf8_path.h"
#include "testing/process_windows.h"
#include "testing/scratch_dir.h"
#include "text/wide_text.h"

namespace tomil {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::ScratchDir;

constexpr const char* kTree =
    "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
    "<tomilrecord date=\"d\"><tree file=\"f\" root=\"x\"/><Pers>"
    "<p id=\"x\"><name>a</name></p><p id=\"y\"><name>b</name></p>"
    "</Pers></tomilrecord>";

// Starts the program with the arguments part of a command line, in folder, and waits for its end:
// its exit status, and what it said on standard output and standard error.
testing::ProcessOutcome RunCli(const std::string& arguments, const std::filesystem::path& folder) {
  const std::filesystem::path program = std::filesystem::absolute(TOMIL_CLI_PATH);
  testing::ProcessOutcome outcome =
      testing::RunProcess(L"\"" + program.wstring() + L"\" " + Widen(arguments), folder);
  EXPECT_TRUE(outcome.started);
  return outcome;
}

// Asks Windows itself, which takes a path written with "\\?\" at any length.
bool Exists(const std::string& path) {
  return GetFileAttributesW(Widen(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A fresh folder in the working folder, so on its drive, removed at the end of the test.
class FolderHere {
 public:
  FolderHere() {
    std::random_device random;
    do {
      path_ = std::filesystem::current_path() / ("tomil-test-" + std::to_string(random()));
    } while (!std::filesystem::create_directory(path_));
  }
  ~FolderHere() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// "/work/.../data/tree.xml": a path from the root of the working folder's drive, written with
// forward slashes, as scripts write paths. (Wine takes such a path for a path of its host, which is
// the same file where the drive is the host's root, as the drive of the build folder is.)
TEST(WindowsCommandLineProgram, PathFromTheRootWithForwardSlashesIsTheSource) {
  FolderHere folder;
  std::filesystem::create_directories(folder.Path() / "data" / "temp");
  std::ofstream(folder.Path() / "data" / "tree.xml", std::ios::binary) << kTree;
  std::string from_root = Utf8FromPath(folder.Path() / "data" / "tree.xml");
  ASSERT_EQ(from_root.substr(1, 2), ":\\") << from_root;
  from_root.erase(0, 2);
  std::replace(from_root.begin(), from_root.end(), '\\', '/');

  const testing::ProcessOutcome outcome = RunCli("--quiet " + from_root, folder.Path());

  EXPECT_EQ(outcome.status, 0u) << outcome.output;
  EXPECT_THAT(outcome.output, IsEmpty());
  EXPECT_TRUE(std::filesystem::exists(folder.Path() / "data" / "temp" / "tree.xml"));
  EXPECT_TRUE(std::filesystem::exists(folder.Path() / "data" / "temp" / "x.xml"));
}

// Windows opens "x.xml " as x.xml, and would write the summary as temp\x.xml, person x's document.
TEST(WindowsCommandLineProgram, SourceNameThatWindowsWouldChangeIsRefusedBeforeAnythingIsWritten) {
  ScratchDir dir;
  dir.Write("x.xml", kTree);
  std::filesystem::create_directory(dir.Path() / "temp");
  for (const char* source : {"\"x.xml \"", "x.xml.", "\"x.xml. \""}) {
    const testing::ProcessOutcome outcome = RunCli(source, dir.Path());

    EXPECT_EQ(outcome.status, 1u) << source;
    EXPECT_THAT(outcome.output, AllOf(HasSubstr("cannot write the summary temp\\x.xml"),
                                      HasSubstr("ends with a dot or a blank")))
        << source;
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path() / "temp")) << source;
  }
}

// The summary is the last file written: a path too long for it must fail the run before the
// source is read, not after every person's document.
TEST(WindowsCommandLineProgram, SummaryPathOver259CharactersIsRefusedBeforeTheSourceIsRead) {
  ScratchDir dir;
  const std::string name = std::string(40, 's') + ".xml";
  dir.Write(name, kTree);
  const std::size_t folder_length = Utf8FromPath(dir.Path()).size() + 1;
  const std::filesystem::path output = dir.Path() / std::string(215 - folder_length, 'o');
  std::filesystem::create_directory(output);
  const std::string summary = Utf8FromPath(output) + "\\" + name;
  ASSERT_GT(summary.size(), 259u);

  const testing::ProcessOutcome outcome =
      RunCli("--output-dir " + Utf8FromPath(output) + " " + name, dir.Path());

  EXPECT_EQ(outcome.status, 1u);
  EXPECT_THAT(outcome.output,
              HasSubstr("cannot write " + summary + ": the path is longer than 259 characters"));
  EXPECT_TRUE(std::filesystem::is_empty(output));
}

// A path written with "\\?\" is taken at its length: the source is read and every output written.
TEST(WindowsCommandLineProgram, VerbatimPathLongerThan259CharactersIsConverted) {
  ScratchDir dir;
  const std::string data = Utf8FromPath(dir.Path()) + "\\" + std::string(200, 'd') + "\\data";
  std::filesystem::create_directories(PathFromUtf8(data + "\\temp"));
  dir.Write(std::string(200, 'd') + "/data/tree.xml", kTree);
  const std::string verbatim = "\\\\?\\" + data;
  ASSERT_GT((verbatim + "\\temp\\tree.xml").size(), 259u);

  const testing::ProcessOutcome outcome =
      RunCli("--quiet \"" + verbatim + "\\tree.xml\"", dir.Path());

  EXPECT_EQ(outcome.status, 0u) << outcome.output;
  for (const char* name : {"tree.xml", "x.xml", "y.xml"}) {
    EXPECT_TRUE(Exists(verbatim + "\\temp\\" + name)) << name;
  }
}

}  // namespace
}  // namespace tomil

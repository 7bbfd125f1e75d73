// The command-line program as a script sees it: exit status, standard error, files written.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/output_folder_lock.h"
#include "support/utf8_path.h"
#include "testing/scratch_dir.h"

namespace tomil {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using testing::ReadFile;
using testing::ScratchDir;
using ::testing::StartsWith;

struct Outcome {
  int status = -1;
  std::string output;  // standard output
  std::string errors;  // standard error
};

// Runs the program with the arguments (already quoted for the shell) in folder.
Outcome RunCli(const std::string& arguments, const std::filesystem::path& folder) {
  const std::filesystem::path errors = folder / "stderr.txt";
  const std::string command = "cd '" + folder.string() + "' && " + TOMIL_CLI_PATH + " " +
                              arguments + " 2>'" + errors.string() + "' </dev/null";
  Outcome outcome;
  FILE* pipe = ::popen(command.c_str(), "r");
  std::array<char, 4096> buffer;
  while (std::size_t got = std::fread(buffer.data(), 1, buffer.size(), pipe)) {
    outcome.output.append(buffer.data(), got);
  }
  int status = ::pclose(pipe);
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  outcome.errors = ReadFile(errors);
  std::filesystem::remove(errors);
  return outcome;
}

constexpr const char* kTwoPersons =
    "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
    "<tomilrecord date=\"d\"><tree file=\"f\" root=\"1\"/><Pers>"
    "<p id=\"1\" x1=\"3\"><name>a</name></p><p id=\"2\"><name>b</name></p>"
    "</Pers></tomilrecord>";

TEST(CommandLine, ConvertsIntoTempBesideTheSourceAndExitsZero) {
  ScratchDir dir;
  dir.Write("data/tree.xml", kTwoPersons);
  std::filesystem::create_directory(dir.Path() / "data/temp");

  Outcome outcome = RunCli("data/tree.xml", dir.Path());

  EXPECT_EQ(outcome.status, 0) << outcome.errors;
  EXPECT_THAT(outcome.errors, IsEmpty()) << "no progress when standard error is no terminal";
  EXPECT_THAT(ReadFile(dir.Path() / "data/temp/tree.xml"), HasSubstr("<r id=\"2\""));
  EXPECT_TRUE(std::filesystem::exists(dir.Path() / "data/temp/1.xml"));
  EXPECT_TRUE(std::filesystem::exists(dir.Path() / "data/temp/2.xml"));
}

TEST(CommandLine, PlacedSelectsPersonsWithX1AndOutputDirRedirects) {
  ScratchDir dir;
  dir.Write("tree.xml", kTwoPersons);
  std::filesystem::create_directory(dir.Path() / "out");

  Outcome outcome = RunCli("--placed --output-dir out tree.xml", dir.Path());

  ASSERT_EQ(outcome.status, 0) << outcome.errors;
  EXPECT_TRUE(std::filesystem::exists(dir.Path() / "out/1.xml"));
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "out/2.xml"));
  EXPECT_THAT(ReadFile(dir.Path() / "out/tree.xml"), Not(HasSubstr("id=\"2\"")));
}

std::size_t Lines(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

TEST(CommandLine, FailureExitsOneWithOneMessageNamingTheFileAndPerson) {
  ScratchDir dir;
  dir.Write("tree.xml",
            "<?xml version=\"1.0\"?><tomilrecord date=\"d\"><tree file=\"f\" root=\"1\"/><Pers>"
            "<p id=\"1\"/><p id=\"2\" x1=\"left\"/></Pers></tomilrecord>");
  std::filesystem::create_directory(dir.Path() / "temp");

  Outcome outcome = RunCli("tree.xml", dir.Path());

  EXPECT_EQ(outcome.status, 1);
  EXPECT_THAT(outcome.errors, StartsWith("tomilconv-cli: error: cannot convert tree.xml, "));
  EXPECT_THAT(outcome.errors, HasSubstr("position 1 (id \"2\")"));
  EXPECT_EQ(Lines(outcome.errors), 1u);
}

TEST(CommandLine, MissingSourceExitsOne) {
  ScratchDir dir;
  std::filesystem::create_directory(dir.Path() / "temp");
  Outcome outcome = RunCli("nowhere.xml", dir.Path());
  EXPECT_EQ(outcome.status, 1);
  EXPECT_THAT(outcome.errors, HasSubstr("nowhere.xml"));
}

// A folder that cannot take the outputs is reported before the source is read: the source here is
// not even XML, and a parse would have said so first.
TEST(CommandLine, UnusableOutputFolderIsReportedBeforeTheSourceIsRead) {
  ScratchDir dir;
  dir.Write("tree.xml", "<not xml");
  dir.Write("file", "");
  const struct {
    const char* arguments;
    const char* message;
  } cases[] = {
      {"tree.xml", "cannot write into temp/: the folder does not exist"},
      {"--output-dir missing tree.xml", "cannot write into missing/: the folder does not exist"},
      {"--output-dir file tree.xml", "cannot write into file/: it is not a folder"},
  };
  for (const auto& unusable : cases) {
    Outcome outcome = RunCli(unusable.arguments, dir.Path());
    EXPECT_EQ(outcome.status, 1) << unusable.arguments;
    EXPECT_EQ(outcome.errors, "tomilconv-cli: error: " + std::string(unusable.message) + "\n");
  }
}

// A summary path that the system cannot take is refused before the source is read (it could not
// even be opened here), not when the summary is written after every person's document.
TEST(CommandLine, SummaryPathTheSystemCannotTakeIsRefusedBeforeTheSourceIsRead) {
  ScratchDir dir;
  std::filesystem::create_directory(dir.Path() / "temp");
  const std::string name = std::string(252, 'n') + ".xml";

  Outcome outcome = RunCli(name, dir.Path());

  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.errors, "tomilconv-cli: error: cannot write temp/" + name +
                                ": the file name is longer than 255 bytes\n");
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path() / "temp"));
}

TEST(CommandLine, UsageErrorsExitTwoWithOneLine) {
  ScratchDir dir;
  for (const char* arguments : {"", "--no-such-option tree.xml", "a.xml b.xml", "''",
                                "--output-dir '' tree.xml", "--dry-run tree.xml"}) {
    Outcome outcome = RunCli(arguments, dir.Path());
    EXPECT_EQ(outcome.status, 2) << arguments;
    EXPECT_THAT(outcome.errors, StartsWith("tomilconv-cli: usage error: ")) << arguments;
    EXPECT_EQ(Lines(outcome.errors), 1u) << arguments << ": " << outcome.errors;
  }
}

// A source "1.xml" and a person "1": the person's document would replace the summary. The pass
// ends at that person, naming both, and replaces nothing.
TEST(CommandLine, PersonDocumentThatWouldReplaceTheSummaryEndsThePass) {
  ScratchDir dir;
  dir.Write("1.xml", kTwoPersons);
  dir.Write("temp/1.xml", "earlier summary");

  Outcome outcome = RunCli("1.xml", dir.Path());

  EXPECT_EQ(outcome.status, 1);
  EXPECT_THAT(outcome.errors, HasSubstr("position 0 (id \"1\")"));
  EXPECT_THAT(outcome.errors,
              HasSubstr("cannot write temp/1.xml: the summary of 1.xml goes there"));
  EXPECT_EQ(ReadFile(dir.Path() / "temp/1.xml"), "earlier summary");
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "temp/2.xml"));
}

// A second run into a folder that a run holds fails at once and touches nothing there.
TEST(CommandLine, SecondRunIntoAHeldFolderFailsAtOnce) {
  ScratchDir dir;
  dir.Write("tree.xml", kTwoPersons);
  std::filesystem::create_directory(dir.Path() / "temp");
  {
    const auto held = OutputFolderLock::Take(Utf8FromPath(dir.Path() / "temp"));

    Outcome outcome = RunCli("tree.xml", dir.Path());

    EXPECT_EQ(outcome.status, 1);
    EXPECT_THAT(outcome.errors, HasSubstr("temp/: another conversion is writing there"));
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "temp/1.xml"));
  }
  EXPECT_EQ(RunCli("tree.xml", dir.Path()).status, 0) << "the folder is free again";
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "temp" / kLockFileName));
}

constexpr const char* kOnePerson =
    "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
    "<tomilrecord date=\"d\"><tree file=\"f\" root=\"1\"/><Pers>"
    "<p id=\"1\" x1=\"3\"><name>a</name></p></Pers></tomilrecord>";

// Person 2 and its picture were deleted from the tree: --prune removes their files after the
// run, and nothing else: not other names, not folders.
TEST(CommandLine, PruneRemovesTheOutputsTheTreeNoLongerHas) {
  ScratchDir dir;
  std::filesystem::create_directory(dir.Path() / "out");
  dir.Write("tree.xml", kOnePerson);
  for (const char* name : {"2.xml", "p_gone.jpg", "notes.txt", "sub/3.xml"})
    dir.Write(std::string("out/") + name, "x");

  Outcome dry = RunCli("--prune --dry-run --output-dir out tree.xml", dir.Path());
  EXPECT_EQ(dry.status, 0) << dry.errors;
  EXPECT_EQ(dry.output, "would remove out/2.xml\nwould remove out/p_gone.jpg\n");
  EXPECT_TRUE(std::filesystem::exists(dir.Path() / "out/2.xml"));

  Outcome pruned = RunCli("--prune --output-dir out tree.xml", dir.Path());
  EXPECT_EQ(pruned.status, 0) << pruned.errors;
  EXPECT_EQ(pruned.output, "removed out/2.xml\nremoved out/p_gone.jpg\n");
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path() / "out")) {
    left.push_back(entry.path().filename().string());
  }
  std::sort(left.begin(), left.end());
  EXPECT_THAT(left, ::testing::ElementsAre("1.xml", "notes.txt", "sub", "tree.xml"));
}

// With the output folder the source's own, the summary would replace the export itself.
TEST(CommandLine, SummaryThatWouldReplaceTheSourceIsRefused) {
  ScratchDir dir;
  dir.Write("tree.xml", kOnePerson);

  Outcome outcome = RunCli("--output-dir . tree.xml", dir.Path());

  EXPECT_EQ(outcome.status, 1);
  EXPECT_THAT(outcome.errors,
              HasSubstr("the summary ./tree.xml would replace the source tree.xml"));
  EXPECT_EQ(ReadFile(dir.Path() / "tree.xml"), kOnePerson);
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "1.xml"));
}

TEST(CommandLine, NothingIsPrunedAfterAFailureOrWhenQuiet) {
  ScratchDir dir;
  dir.Write("tree.xml",
            "<tomilrecord date=\"d\"><tree file=\"f\" root=\"1\"/><Pers><p/></Pers></tomilrecord>");
  dir.Write("temp/2.xml", "x");
  EXPECT_EQ(RunCli("--prune tree.xml", dir.Path()).status, 1);
  EXPECT_TRUE(std::filesystem::exists(dir.Path() / "temp/2.xml"));

  dir.Write("tree.xml", kOnePerson);
  Outcome quiet = RunCli("--prune --quiet tree.xml", dir.Path());
  EXPECT_EQ(quiet.status, 0) << quiet.errors;
  EXPECT_THAT(quiet.output, IsEmpty());
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "temp/2.xml"));
}

TEST(CommandLine, HelpAndVersionExitZero) {
  ScratchDir dir;
  Outcome help = RunCli("--help", dir.Path());
  EXPECT_EQ(help.status, 0);
  EXPECT_THAT(help.output, HasSubstr("--output-dir"));
  EXPECT_THAT(help.output, HasSubstr("--placed"));
  EXPECT_THAT(help.output, HasSubstr("128 + N"));
  EXPECT_THAT(help.output, HasSubstr("fails at once"));

  Outcome version = RunCli("--version", dir.Path());
  EXPECT_EQ(version.status, 0);
  EXPECT_THAT(version.output, HasSubstr("tomilconv-cli 1.2.2"));
}

}  // namespace
}  // namespace tomil

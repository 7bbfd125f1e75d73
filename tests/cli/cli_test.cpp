// The command-line program as a script sees it: exit status, standard error, files written.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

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

TEST(CommandLine, FailureExitsOneWithOneMessageNamingTheFile) {
  ScratchDir dir;
  dir.Write("tree.xml", kTwoPersons);  // no temp folder beside it

  Outcome outcome = RunCli("tree.xml", dir.Path());

  EXPECT_EQ(outcome.status, 1);
  EXPECT_THAT(outcome.errors, StartsWith("tomilconv-cli: error: "));
  EXPECT_THAT(outcome.errors, HasSubstr("temp/1.xml"));
  EXPECT_THAT(outcome.errors, HasSubstr("position 0"));
  EXPECT_EQ(std::count(outcome.errors.begin(), outcome.errors.end(), '\n'), 1);
}

TEST(CommandLine, MissingSourceExitsOne) {
  ScratchDir dir;
  Outcome outcome = RunCli("nowhere.xml", dir.Path());
  EXPECT_EQ(outcome.status, 1);
  EXPECT_THAT(outcome.errors, HasSubstr("nowhere.xml"));
}

TEST(CommandLine, UsageErrorsExitTwo) {
  ScratchDir dir;
  for (const char* arguments : {"", "--no-such-option tree.xml", "a.xml b.xml"}) {
    Outcome outcome = RunCli(arguments, dir.Path());
    EXPECT_EQ(outcome.status, 2) << arguments;
    EXPECT_THAT(outcome.errors, Not(IsEmpty())) << arguments;
  }
}

TEST(CommandLine, HelpAndVersionExitZero) {
  ScratchDir dir;
  Outcome help = RunCli("--help", dir.Path());
  EXPECT_EQ(help.status, 0);
  EXPECT_THAT(help.output, HasSubstr("--output-dir"));
  EXPECT_THAT(help.output, HasSubstr("--placed"));

  Outcome version = RunCli("--version", dir.Path());
  EXPECT_EQ(version.status, 0);
  EXPECT_THAT(version.output, HasSubstr("tomilconv-cli 1.2.2"));
}

}  // namespace
}  // namespace tomil

// The program killed part-way through a large tree: every file it leaves under an output name is
// complete (byte for byte what a whole run writes, and well-formed where it is a document), and
// the summary of an earlier run is untouched. Only temporary files may stay behind.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "hostile/hostile_support.h"

namespace tomil::testing {
namespace {

namespace fs = std::filesystem;

void GenerateTree(const fs::path& output, int persons, int seed) {
  const std::string command = "python3 '" TOMIL_SOURCE_DIR "/tools/generate_tree.py' --quiet " +
                              std::string("--persons ") + std::to_string(persons) + " --seed " +
                              std::to_string(seed) + " --output '" + output.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

void RunToTheEnd(const std::vector<std::string>& arguments, const fs::path& folder) {
  const CliOutcome outcome = WaitForCli(StartCli(arguments, folder));
  ASSERT_EQ(outcome.exit_status, 0) << outcome.errors;
}

std::map<std::string, std::string> FilesIn(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const std::string& name : FileNames(folder)) files[name] = ReadFile(folder / name);
  return files;
}

bool IsRunning(pid_t pid) {
  siginfo_t info{};
  ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);  // does not reap it
  return info.si_pid != pid;
}

// Output files that the running program has written over the earlier ones.
int NewFiles(const fs::path& folder, const std::map<std::string, std::string>& earlier) {
  int count = 0;
  for (const std::string& name : FileNames(folder)) count += earlier.contains(name) ? 0 : 1;
  return count;
}

TEST(ProcessKill, KilledPartWayLeavesOnlyCompleteFilesAndTheEarlierSummary) {
  ScratchDir root;
  fs::create_directories(root.Path() / "temp");
  fs::create_directories(root.Path() / "whole");

  // An earlier run of a small tree under the same name leaves its summary and documents.
  ASSERT_NO_FATAL_FAILURE(GenerateTree(root.Path() / "tree.xml", 12, 67));
  ASSERT_NO_FATAL_FAILURE(RunToTheEnd({"--quiet", "tree.xml"}, root.Path()));
  const std::map<std::string, std::string> earlier = FilesIn(root.Path() / "temp");
  ASSERT_TRUE(earlier.contains("tree.xml"));

  // A large tree, converted whole elsewhere to know what each complete file holds.
  ASSERT_NO_FATAL_FAILURE(GenerateTree(root.Path() / "tree.xml", 4000, 5));
  ASSERT_NO_FATAL_FAILURE(
      RunToTheEnd({"--quiet", "--output-dir", "whole", "tree.xml"}, root.Path()));
  const std::map<std::string, std::string> whole = FilesIn(root.Path() / "whole");

  const CliProcess running = StartCli({"--quiet", "tree.xml"}, root.Path());
  ASSERT_GT(running.pid, 0);
  while (NewFiles(root.Path() / "temp", earlier) < 20 && IsRunning(running.pid)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ::kill(running.pid, SIGKILL);
  const CliOutcome outcome = WaitForCli(running);
  ASSERT_EQ(outcome.signal, SIGKILL) << "the run ended before it was killed: make the tree larger";

  const fs::path output = root.Path() / "temp";
  EXPECT_EQ(ReadFile(output / "tree.xml"), earlier.at("tree.xml"));
  int replaced = 0;
  for (const std::string& name : FileNames(output)) {
    if (name.starts_with(".tomilconv-")) continue;  // a kill leaves the files being written
    const std::string content = ReadFile(output / name);
    auto before = earlier.find(name);
    const bool untouched = before != earlier.end() && before->second == content;
    const bool complete = whole.contains(name) && whole.at(name) == content;
    EXPECT_TRUE(untouched || complete) << name << " is neither the earlier nor a complete file";
    if (!name.starts_with("p_")) {
      EXPECT_TRUE(IsWellFormedXml(output / name)) << name;
    }
    replaced += complete && !untouched ? 1 : 0;
  }
  EXPECT_GE(replaced, 20);
}

}  // namespace
}  // namespace tomil::testing

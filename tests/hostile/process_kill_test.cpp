// The program stopped part-way through a large tree: every file it leaves under an output name is
// complete (byte for byte what a whole run writes, and well-formed where it is a document), and
// the summary of an earlier run is untouched. Killed outright, it may leave temporary files, which
// the next run removes; asked to stop, it leaves none.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "hostile/hostile_support.h"
#include "output/output_folder_lock.h"
#include "output/output_record.h"
#include "output/own_files.h"
#include "platform/env.h"
#include "platform/platform.h"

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

// Every file under an output name is the earlier one or a complete new one; returns how many are
// new.
int ExpectOnlyEarlierOrCompleteFiles(const fs::path& output,
                                     const std::map<std::string, std::string>& earlier,
                                     const std::map<std::string, std::string>& whole) {
  int replaced = 0;
  for (const std::string& name : FileNames(output)) {
    // A kill leaves the files being written, and the lock of the folder.
    if (name.starts_with(".tomilconv-") || name == kLockFileName) continue;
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
  return replaced;
}

// The record of a stopped run names exactly the files in the output folder (the earlier run's and
// those the stopped run put in place, none of the files it never began), each with its stamp now.
void ExpectRecordNamesEveryFileAsItIs(const fs::path& output) {
  Env& env = Env::Default();
  const Folder folder(output.string() + "/");
  const OutputRecord record = ReadOutputRecord(env, folder, RecordName("tree.xml"));
  ASSERT_EQ(record.state, OutputRecord::State::Read) << record.problem;
  std::vector<std::string> recorded;
  for (const RecordedFile& file : record.files) {
    recorded.push_back(file.name);
    const int fd = env.OpenRegularFile(folder, file.name);
    platform::FileStamp now;
    const bool known = fd >= 0 && env.StampOf(fd, now);
    if (fd >= 0) env.Close(fd);
    EXPECT_TRUE(known && now == file.stamp) << file.name << " is not as recorded";
  }
  std::vector<std::string> present;
  for (const std::string& name : FileNames(output)) {
    if (!IsRecordName(name)) present.push_back(name);
  }
  EXPECT_EQ(recorded, present);
}

// SIGKILL ends the program outright; SIGINT, SIGTERM and SIGHUP ask it to stop, which it does at
// once: the files being written are finished, no other is begun, its temporary files are removed,
// its record names what it put in place, and it exits with 128 plus the signal's number.
class ProcessStop : public ::testing::TestWithParam<int> {};

TEST_P(ProcessStop, PartWayLeavesOnlyCompleteFilesAndTheEarlierSummary) {
  const int signal = GetParam();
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
  ::kill(running.pid, signal);
  const CliOutcome outcome = WaitForCli(running);

  const fs::path output = root.Path() / "temp";
  if (signal == SIGKILL) {
    ASSERT_EQ(outcome.signal, SIGKILL)
        << "the run ended before it was killed: make the tree larger";
  } else {
    ASSERT_EQ(outcome.exit_status, 128 + signal) << outcome.errors;
    EXPECT_EQ(outcome.errors,
              "tomilconv-cli: interrupted; the files already in place are whole and the earlier "
              "summary is kept\n");
    EXPECT_THAT(LeftTemporaries(output), ::testing::IsEmpty());
    EXPECT_FALSE(fs::exists(output / kLockFileName));
    ExpectRecordNamesEveryFileAsItIs(output);
  }
  EXPECT_EQ(ReadFile(output / "tree.xml"), earlier.at("tree.xml"));
  EXPECT_GE(ExpectOnlyEarlierOrCompleteFiles(output, earlier, whole), 20);

  // The next run finds what a killed one left behind and removes it.
  ASSERT_NO_FATAL_FAILURE(RunToTheEnd({"--quiet", "tree.xml"}, root.Path()));
  EXPECT_THAT(LeftTemporaries(output), ::testing::IsEmpty());
  EXPECT_FALSE(fs::exists(output / kLockFileName));
  for (const auto& [name, content] : whole) EXPECT_EQ(ReadFile(output / name), content) << name;
}

INSTANTIATE_TEST_SUITE_P(Signals, ProcessStop, ::testing::Values(SIGKILL, SIGINT, SIGTERM, SIGHUP),
                         [](const auto& test) { return std::string(sigabbrev_np(test.param)); });

// A source of many small persons, none of them placed: with --placed the run is nearly all the
// reading of the source, which takes a second or more.
void WriteManyPersons(const fs::path& path, int persons) {
  std::string bytes = "<tomilrecord date=\"d\"><tree file=\"f\" root=\"1\"/><Pers>\n";
  for (int k = 0; k < persons; ++k) {
    bytes += "<p id=\"" + std::to_string(k) + "\"><a>x</a><b>y</b></p>\n";
  }
  bytes += "</Pers></tomilrecord>\n";
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<long>(bytes.size()));
}

// How many bytes the process has read so far, by the system's count; an ended process that is not
// yet reaped still tells.
long long BytesRead(pid_t pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string field;
  long long value = -1;
  while (io >> field >> value) {
    if (field == "rchar:") return value;
  }
  return -1;
}

// How one stopped run went: its outcome, and the bytes it read after the signal.
struct StoppedRun {
  CliOutcome outcome;
  long long read_after_signal = -1;
};

// Waits for the process to end, for a minute at the most, which no stop that works comes near;
// whether it ended. It is not reaped.
bool EndsWithinAMinute(pid_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (IsRunning(pid)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Starts the program and sends it signal once it holds its output folder, which it takes after
// watching for signals and before reading the source.
StoppedRun StopOnceTheFolderIsHeld(const std::vector<std::string>& arguments,
                                   const fs::path& folder, const fs::path& output, int signal) {
  StoppedRun run;
  const CliProcess running = StartCli(arguments, folder);
  if (running.pid <= 0) return run;
  while (!fs::exists(output / kLockFileName) && IsRunning(running.pid)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ::kill(running.pid, signal);
  const long long read_when_signalled = BytesRead(running.pid);
  if (!EndsWithinAMinute(running.pid)) {
    ADD_FAILURE() << "the program goes on a minute after the signal";
    ::kill(running.pid, SIGKILL);
  }
  if (read_when_signalled >= 0)
    run.read_after_signal = BytesRead(running.pid) - read_when_signalled;
  run.outcome = WaitForCli(running);
  return run;
}

// A stop signal while the source is read ends the run there, not once the whole source is read:
// it exits with 128 plus the signal's number, having written nothing and left no temporary file
// and no lock, and the summary of an earlier run is untouched. What it read after the signal, by
// the system's count, tells that it stopped reading at once, whatever the machine's speed.
TEST(StopWhileReading, EndsTheRunAtOnceLeavingTheFolderAsItWas) {
  ScratchDir root;
  const fs::path output = root.Path() / "temp";
  fs::create_directories(output);
  const std::vector<std::string> arguments{"--quiet", "--placed", "tree.xml"};
  WriteManyPersons(root.Path() / "tree.xml", 3);
  const CliOutcome earlier = WaitForCli(StartCli({"--quiet", "tree.xml"}, root.Path()));
  ASSERT_EQ(earlier.exit_status, 0) << earlier.errors;
  const std::map<std::string, std::string> before = FilesIn(output);
  ASSERT_TRUE(before.contains("tree.xml"));
  WriteManyPersons(root.Path() / "tree.xml", 2'000'000);

  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sigabbrev_np(signal));
    const StoppedRun run = StopOnceTheFolderIsHeld(arguments, root.Path(), output, signal);

    ASSERT_EQ(run.outcome.exit_status, 128 + signal) << run.outcome.errors;
    // The reading stops within a block or two of the source, of 70 MB.
    ASSERT_GE(run.read_after_signal, 0);
    EXPECT_LT(run.read_after_signal, 8 << 20) << "bytes read after the signal";
    EXPECT_EQ(FilesIn(output), before);
    EXPECT_THAT(LeftTemporaries(output), ::testing::IsEmpty());
    EXPECT_FALSE(fs::exists(output / kLockFileName));
  }
}

}  // namespace
}  // namespace tomil::testing

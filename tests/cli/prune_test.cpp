// Pruning after a conversion, driven directly: what it removes, lists and complains about, and the
// record it leaves for the next run.

#include "cli/prune.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/utf8_path.h"
#include "convert/convert_tree.h"
#include "output/own_files.h"
#include "platform/platform.h"
#include "testing/scratch_dir.h"

namespace tomil::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class SilentListener : public PassListener {
 public:
  void PersonStarted(std::size_t, std::size_t) override {}
  void BusyChanged(bool) override {}
  void Finished() override {}
  void RecordProblem(const std::string& message) override { record_problems.push_back(message); }
  std::vector<std::string> record_problems;
};

// The real file system, on which the file at unreadable cannot be opened.
class UnreadableFile : public Env {
 public:
  explicit UnreadableFile(std::string unreadable) : unreadable_(std::move(unreadable)) {}
  int OpenRegularFile(const Folder& folder, const std::string& name) override {
    if (folder.PathOf(name) != unreadable_) return Env::OpenRegularFile(folder, name);
    errno = EACCES;
    return -1;
  }

 private:
  std::string unreadable_;
};

// The real file system, which refuses to remove the file at refused.
class RefusingRemoval : public Env {
 public:
  explicit RefusingRemoval(std::string refused) : refused_(std::move(refused)) {}
  int Remove(const Folder& folder, const std::string& name) override {
    if (folder.PathOf(name) != refused_) return Env::Remove(folder, name);
    errno = EACCES;
    return -1;
  }

 private:
  std::string refused_;
};

std::string Tree(const std::string& persons) {
  return "<tomilrecord date=\"d\"><tree file=\"f\" root=\"1\"/><Pers>" + persons +
         "</Pers></tomilrecord>";
}

class PruneTest : public ::testing::Test {
 protected:
  PruneTest() {
    std::filesystem::create_directory(scratch_.Path() / "temp");
    state_.SourcePath = scratch_.File("tree.xml");
    state_.OutputDir = scratch_.Dir() + "temp/";
    state_.SummaryPath = state_.OutputDir + "tree.xml";
    folder_ = Folder(state_.OutputDir);
  }

  void Convert(const std::string& persons, Env& env = Env::Default()) {
    scratch_.Write("tree.xml", Tree(persons));
    listener_ = SilentListener();
    files_.reset();
    files_.emplace(ConvertTree(state_, {.Listener = &listener_, .System = &env}));
  }

  PruneOutcome PruneWith(Env& env, const std::atomic<bool>* stop = nullptr) {
    PruneOutput output;
    output.listed = [this](std::string_view line) { listed_.emplace_back(line); };
    output.complaint = [this](std::string_view line) { complaints_.emplace_back(line); };
    return Prune(env, folder_, state_, *files_, false, output, stop);
  }

  std::filesystem::path PathOf(const std::string& name) const {
    return scratch_.Path() / "temp" / name;
  }
  std::string RecordPath() const { return state_.OutputDir + RecordName("tree.xml"); }

  bool Exists(const std::string& name) const {
    return std::filesystem::exists(scratch_.Path() / "temp" / name);
  }

  ScratchDir scratch_;
  // A test's own file system, which the state's source reads through to the end.
  std::unique_ptr<Env> env_;
  ConversionState state_;
  Folder folder_;                     // the output folder, held
  SilentListener listener_;           // of the latest Convert
  std::optional<OutputFiles> files_;  // of the latest Convert
  std::vector<std::string> listed_;
  std::vector<std::string> complaints_;
};

// A file that cannot be removed is named, the others are removed all the same, and the outcome
// says that pruning fell short; the record keeps the file for the next --prune.
TEST_F(PruneTest, FileThatCannotBeRemovedIsNamedAndTheOthersGo) {
  Convert(R"(<p id="1"/><p id="2"/><p id="3"/>)");
  Convert(R"(<p id="1"/>)");

  RefusingRemoval refusing(state_.OutputDir + "2.xml");
  const PruneOutcome outcome = PruneWith(refusing);

  EXPECT_EQ(outcome.removed, 1u);
  EXPECT_FALSE(outcome.complete);
  EXPECT_THAT(listed_, ElementsAre("removed " + state_.OutputDir + "3.xml"));
  EXPECT_THAT(complaints_, ElementsAre("cannot remove " + state_.OutputDir +
                                       "2.xml: " + platform::ErrorText(EACCES)));
  EXPECT_TRUE(Exists("2.xml"));
  EXPECT_FALSE(Exists("3.xml"));

  Convert(R"(<p id="1"/>)");
  listed_.clear();
  complaints_.clear();
  const PruneOutcome again = PruneWith(Env::Default());
  EXPECT_TRUE(again.complete);
  EXPECT_THAT(listed_, ElementsAre("removed " + state_.OutputDir + "2.xml"));
  EXPECT_THAT(complaints_, IsEmpty());
}

// A run that does not prune keeps the earlier runs' files in the record, so that a later --prune
// still finds them.
TEST_F(PruneTest, RecordKeepsWhatEarlierRunsWroteUntilItIsPruned) {
  Convert(R"(<p id="1"/><p id="2"/>)");
  Convert(R"(<p id="1"/><p id="3"/>)");
  Convert(R"(<p id="1"/>)");

  EXPECT_TRUE(PruneWith(Env::Default()).complete);

  EXPECT_THAT(listed_, ElementsAre("removed " + state_.OutputDir + "2.xml",
                                   "removed " + state_.OutputDir + "3.xml"));
  EXPECT_TRUE(Exists("1.xml"));
}

// Two exports share the folder and a person's id: the file is the other export's now, and stays.
TEST_F(PruneTest, FileThatAnotherExportRecordedStays) {
  Convert(R"(<p id="1"/><p id="2"/>)");
  ConversionState other;
  other.SourcePath = scratch_.Write("other.xml", Tree(R"(<p id="2"><n>other</n></p>)"));
  other.SummaryPath = scratch_.File("temp/other.xml");
  other.OutputDir = state_.OutputDir;
  SilentListener listener;
  ConvertTree(other, {.Listener = &listener});
  Convert(R"(<p id="1"/>)");

  EXPECT_TRUE(PruneWith(Env::Default()).complete);

  EXPECT_THAT(listed_, IsEmpty());
  EXPECT_TRUE(Exists("2.xml"));
}

// What may happen to a recorded file between the run that wrote it and the --prune after the
// person left the tree: only the file exactly as that run left it is removed.
struct PruneCase {
  const char* name;
  std::function<void(const std::filesystem::path& file)> meanwhile;
  bool removed;
  friend void PrintTo(const PruneCase& test, std::ostream* out) { *out << test.name; }
};

class PruneCaseTest : public PruneTest, public ::testing::WithParamInterface<PruneCase> {};

TEST_P(PruneCaseTest, RemovesOnlyTheFileTheRunLeftThere) {
  Convert(R"(<p id="1"/><p id="2"><n>two</n></p>)");
  Convert(R"(<p id="1"/>)");
  GetParam().meanwhile(PathOf("2.xml"));

  EXPECT_TRUE(PruneWith(Env::Default()).complete);

  const std::string path = state_.OutputDir + "2.xml";
  if (GetParam().removed) {
    EXPECT_THAT(listed_, ElementsAre("removed " + path));
    EXPECT_THAT(complaints_, IsEmpty());
    EXPECT_FALSE(Exists("2.xml"));
  } else {
    EXPECT_THAT(listed_, IsEmpty());
    EXPECT_THAT(complaints_, ElementsAre(path + " kept: changed since the run that wrote it"));
    EXPECT_TRUE(Exists("2.xml"));
    // Not the run's any more: a later --prune does not name it again.
    Convert(R"(<p id="1"/>)");
    complaints_.clear();
    PruneWith(Env::Default());
    EXPECT_THAT(complaints_, IsEmpty());
  }
}

void Later(const std::filesystem::path& file) {
  std::filesystem::last_write_time(
      file, std::filesystem::last_write_time(file) + std::chrono::seconds(2));
}

INSTANTIATE_TEST_SUITE_P(
    Meanwhile, PruneCaseTest,
    ::testing::Values(PruneCase{"Nothing", [](const std::filesystem::path&) {}, true},
                      PruneCase{"UsersOwnFileSavedUnderTheName",
                                [](const std::filesystem::path& file) {
                                  std::filesystem::remove(file);
                                  std::ofstream(file) << "my own notes";
                                },
                                false},
                      PruneCase{
                          "ChangedInPlaceToTheSameSize",
                          [](const std::filesystem::path& file) {
                            std::fstream(file, std::ios::in | std::ios::out | std::ios::binary)
                                << "<";
                            Later(file);
                          },
                          false},
                      PruneCase{"Grown",
                                [](const std::filesystem::path& file) {
                                  std::ofstream(file, std::ios::app) << "more";
                                },
                                false},
                      PruneCase{"OnlyItsTimeChanged", Later, false}),
    [](const auto& test) { return std::string(test.param.name); });

// The export itself under an old output's name (a second link to it): it matches what the record
// says, and is kept all the same.
TEST_F(PruneTest, SourceIsNeverRemoved) {
  Convert(R"(<p id="1"/><p id="2"/>)");
  Convert(R"(<p id="1"/>)");
  std::error_code error;
  std::filesystem::create_hard_link(PathOf("2.xml"), scratch_.Path() / "export.xml", error);
  if (error) GTEST_SKIP() << "no second link here: " << error.message();
  state_.SourcePath = scratch_.File("export.xml");

  PruneWith(Env::Default());

  EXPECT_THAT(listed_, IsEmpty());
  EXPECT_THAT(complaints_,
              ElementsAre(state_.OutputDir + "2.xml kept: it is the source of this conversion"));
  EXPECT_TRUE(Exists("2.xml"));
}

// A stop during pruning ends it at the next file: the files not yet removed stay, and the record
// still names them for the next --prune.
TEST_F(PruneTest, StopEndsItAtTheNextFileAndTheRecordKeepsTheRest) {
  Convert(R"(<p id="1"/><p id="2"/><p id="3"/><p id="4"/>)");
  Convert(R"(<p id="1"/>)");
  std::atomic<bool> stop{false};
  PruneOutput output;
  output.listed = [&](std::string_view line) {
    listed_.emplace_back(line);
    stop = true;
  };
  output.complaint = [this](std::string_view line) { complaints_.emplace_back(line); };

  const PruneOutcome outcome =
      Prune(Env::Default(), folder_, state_, *files_, false, output, &stop);

  EXPECT_TRUE(outcome.interrupted);
  EXPECT_EQ(outcome.removed, 1u);
  EXPECT_THAT(listed_, ElementsAre("removed " + state_.OutputDir + "2.xml"));
  EXPECT_TRUE(Exists("3.xml"));
  EXPECT_TRUE(Exists("4.xml"));

  Convert(R"(<p id="1"/>)");
  listed_.clear();
  EXPECT_FALSE(PruneWith(Env::Default()).interrupted);
  EXPECT_THAT(listed_, ElementsAre("removed " + state_.OutputDir + "3.xml",
                                   "removed " + state_.OutputDir + "4.xml"));
}

// Another export's record that cannot be trusted may name any file: nothing is pruned.
TEST_F(PruneTest, DamagedRecordOfAnotherExportPrunesNothing) {
  Convert(R"(<p id="1"/><p id="2"/>)");
  Convert(R"(<p id="1"/>)");
  const std::string other = RecordName("other.xml");
  scratch_.Write("temp/" + other, "not a record\n");

  EXPECT_FALSE(PruneWith(Env::Default()).complete);

  EXPECT_THAT(listed_, IsEmpty());
  ASSERT_EQ(complaints_.size(), 1u);
  EXPECT_THAT(complaints_[0], HasSubstr("nothing pruned: the record " + state_.OutputDir + other));
  EXPECT_TRUE(Exists("2.xml"));
}

// A record that is there but cannot be read is told as that, never as no record; the run leaves
// it as it is, and --prune removes nothing.
TEST_F(PruneTest, RecordThatCannotBeReadIsToldAndLeftAsItIs) {
  Convert(R"(<p id="1"/><p id="2"/>)");
  const std::string before = ReadFile(RecordPath());
  env_ = std::make_unique<UnreadableFile>(RecordPath());
  Env& unreadable = *env_;
  Convert(R"(<p id="1"/>)", unreadable);

  EXPECT_THAT(listener_.record_problems,
              ElementsAre(HasSubstr("cannot read the record " + RecordPath())));
  EXPECT_EQ(ReadFile(RecordPath()), before);
  EXPECT_FALSE(PruneWith(unreadable).complete);
  EXPECT_THAT(listed_, IsEmpty());
  EXPECT_TRUE(Exists("2.xml"));
}

#ifndef _WIN32
// Another user's file in the record's place could name anyone's files with their stamps: it is
// refused as that user's, named, and left as it is.
TEST_F(PruneTest, RecordOfAnotherUserIsRefusedAndLeftAsItIs) {
  Convert(R"(<p id="1"/><p id="2"/>)");
  constexpr uid_t kSomeoneElse = 54321;
  if (::chown(RecordPath().c_str(), kSomeoneElse, kSomeoneElse) != 0) {
    GTEST_SKIP() << "cannot give a file to another user here (not root)";
  }
  const std::string before = ReadFile(RecordPath());
  Convert(R"(<p id="1"/>)");

  EXPECT_THAT(listener_.record_problems,
              ElementsAre(HasSubstr("the record " + RecordPath() +
                                    " belongs to another user (54321); remove it, or ask its "
                                    "owner")));
  EXPECT_EQ(ReadFile(RecordPath()), before);
  EXPECT_FALSE(PruneWith(Env::Default()).complete);
  EXPECT_TRUE(Exists("2.xml"));
}
#endif

#ifdef _WIN32
// An earlier run recorded a picture under another's short name, which Windows wrote into the file
// of the long name; this run writes that file under its long name, unchanged: the short name is
// this run's file too, and stays.
TEST_F(PruneTest, ShortNameOfAFileThisRunWroteStays) {
  const std::string picture = "<photo b64=\"T\">QUJD</photo><file>photo of grandpa.jpg</file>";
  Convert(R"(<p id="a">)" + picture + "</p>");
  wchar_t short_path[MAX_PATH];
  const std::filesystem::path long_path = PathOf("p_photo of grandpa.jpg");
  const DWORD length = GetShortPathNameW(long_path.c_str(), short_path, MAX_PATH);
  const std::string short_name = Utf8FromPath(
      std::filesystem::path(std::wstring(short_path, length > 0 && length < MAX_PATH ? length : 0))
          .filename());
  if (short_name.size() < 3 || short_name.find('~') == std::string::npos) {
    GTEST_SKIP() << "no short names here";
  }
  Convert(R"(<p id="a">)" + picture + R"(</p><p id="b"><photo b64="T">QUJD</photo><file>)" +
          short_name.substr(2) + "</file></p>");
  Convert(R"(<p id="a">)" + picture + "</p>");

  PruneWith(Env::Default());

  EXPECT_THAT(listed_, ElementsAre("removed " + state_.OutputDir + "b.xml"));
  EXPECT_TRUE(std::filesystem::exists(long_path));
}
#endif

}  // namespace
}  // namespace tomil::testing

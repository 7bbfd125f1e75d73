// Pruning after a conversion, driven directly: what it removes, lists and complains about, and the
// record it leaves for the next run.

#include "cli/prune.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "convert/convert_tree.h"
#include "testing/scratch_dir.h"

namespace tomil::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class SilentListener : public PassListener {
 public:
  void PersonStarted(std::size_t, std::size_t) override {}
  void BusyChanged(bool) override {}
  void Finished() override {}
};

// The real file system, which refuses to remove the file at refused.
class RefusingRemoval : public Env {
 public:
  explicit RefusingRemoval(std::string refused) : refused_(std::move(refused)) {}
  int Remove(const std::string& path) override {
    if (path != refused_) return Env::Remove(path);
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
    state_.SummaryPath = scratch_.File("temp/tree.xml");
    state_.OutputDir = scratch_.Dir() + "temp/";
  }

  void Convert(const std::string& persons) {
    scratch_.Write("tree.xml", Tree(persons));
    SilentListener listener;
    files_.reset();
    files_.emplace(ConvertTree(state_, {.Listener = &listener}));
  }

  PruneOutcome PruneWith(Env& env) {
    PruneOutput output;
    output.listed = [this](std::string_view line) { listed_.emplace_back(line); };
    output.complaint = [this](std::string_view line) { complaints_.emplace_back(line); };
    return Prune(env, state_, *files_, false, output);
  }

  bool Exists(const std::string& name) const {
    return std::filesystem::exists(scratch_.Path() / "temp" / name);
  }

  ScratchDir scratch_;
  ConversionState state_;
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
  EXPECT_THAT(complaints_,
              ElementsAre("cannot remove " + state_.OutputDir + "2.xml: " + std::strerror(EACCES)));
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

}  // namespace
}  // namespace tomil::testing

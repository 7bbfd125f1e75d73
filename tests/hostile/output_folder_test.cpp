// The output folder is the user's: no output ever replaces the source, however the two are
// reached; the lock file is never followed through a link nor taken from something not of ours;
// the names of the converter's own files are never an output's.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "base/errors.h"
#include "hostile/hostile_support.h"
#include "output/output_folder_lock.h"
#include "output/own_files.h"

namespace tomil::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Optional;

constexpr const char* kSource =
    "<tomilrecord date=\"d\"><tree file=\"f\" root=\"1\"/><Pers>"
    "<p id=\"1\"><photo b64=\"T\">QUJD</photo><file>a.jpg</file></p>"
    "</Pers></tomilrecord>";

struct SourceReach {
  const char* name;
  // Lays out the scratch folder so that one output is the source; changes paths where needed.
  std::function<void(const fs::path& root, RunPaths& paths)> lay_out;
  const char* output;  // the output that would be the source, as the message names it
};

std::ostream& operator<<(std::ostream& out, const SourceReach& row) { return out << row.name; }

const SourceReach kReaches[] = {
    {"SummaryThroughALinkedFolder",
     [](const fs::path& root, RunPaths& paths) {
       fs::create_directory_symlink(root, root / "link");
       paths.output = root / "link";
     },
     "link/tree.xml"},
    {"SummaryThroughDotDot",
     [](const fs::path& root, RunPaths& paths) { paths.output = root / "temp" / ".."; },
     "temp/../tree.xml"},
    {"PersonDocumentAsASecondHardLink",
     [](const fs::path& root, RunPaths&) {
       fs::create_hard_link(root / "tree.xml", root / "temp/1.xml");
     },
     "temp/1.xml"},
    {"PersonDocumentAsALink",
     [](const fs::path& root, RunPaths&) {
       fs::create_symlink("../tree.xml", root / "temp/1.xml");
     },
     "temp/1.xml"},
    {"PictureAsALink",
     [](const fs::path& root, RunPaths&) {
       fs::create_symlink(root / "tree.xml", root / "temp/p_a.jpg");
     },
     "temp/p_a.jpg"},
};

class SourceIdentityTest : public ::testing::TestWithParam<SourceReach> {};

TEST_P(SourceIdentityTest, NoOutputReplacesTheSource) {
  ScratchDir root;
  root.Write("tree.xml", kSource);
  fs::create_directory(root.Path() / "temp");
  RunPaths paths(root.Path());
  GetParam().lay_out(root.Path(), paths);

  const std::optional<std::string> error = Convert(paths);

  ASSERT_TRUE(error.has_value()) << "the run must end with an error";
  EXPECT_THAT(*error, HasSubstr((root.Path() / GetParam().output).string()));
  EXPECT_THAT(*error, HasSubstr("would replace the source " + paths.source.string()));
  EXPECT_EQ(ReadFile(root.Path() / "tree.xml"), kSource);
  EXPECT_EQ(LeftTemporaries(root.Path() / "temp"), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(Reaches, SourceIdentityTest, ::testing::ValuesIn(kReaches),
                         [](const auto& row) { return std::string(row.param.name); });

struct LockPlace {
  const char* name;
  std::function<void(const fs::path& lock)> occupy;
  const char* says;
};

std::ostream& operator<<(std::ostream& out, const LockPlace& row) { return out << row.name; }

const LockPlace kLockPlaces[] = {
    {"DanglingLink",
     [](const fs::path& lock) { fs::create_symlink(lock.parent_path() / "made.txt", lock); },
     "is a link, which no conversion makes; remove it"},
    {"LinkToAFile",
     [](const fs::path& lock) {
       std::ofstream(lock.parent_path() / "mine.txt") << "mine";
       fs::create_symlink(lock.parent_path() / "mine.txt", lock);
     },
     "is a link, which no conversion makes; remove it"},
    {"Folder", [](const fs::path& lock) { fs::create_directory(lock); },
     "a folder is where the lock file"},
    {"Fifo", [](const fs::path& lock) { ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0); },
     "something other than a file is where the lock file"},
};

class LockPlaceTest : public ::testing::TestWithParam<LockPlace> {};

// Refused by both ways of taking the folder, at once, naming the lock file and what to do; a
// link's target is neither created nor touched.
TEST_P(LockPlaceTest, IsRefusedWithAClearMessage) {
  ScratchDir root;
  const fs::path lock = root.Path() / kLockFileName;
  GetParam().occupy(lock);
  const Folder folder(root.Dir());

  for (const bool writable_only : {false, true}) {
    try {
      if (writable_only) {
        OutputFolderLock::TakeIfWritable(Env::Default(), folder);
      } else {
        OutputFolderLock::Take(Env::Default(), folder);
      }
      ADD_FAILURE() << "the folder was taken";
    } catch (const FileError& error) {
      EXPECT_THAT(error.what(), HasSubstr(GetParam().says));
      EXPECT_THAT(error.what(), HasSubstr(lock.string()));
    }
  }
  EXPECT_FALSE(fs::exists(root.Path() / "made.txt"));
  if (fs::exists(root.Path() / "mine.txt")) {
    EXPECT_EQ(ReadFile(root.Path() / "mine.txt"), "mine");
  }
}

INSTANTIATE_TEST_SUITE_P(Places, LockPlaceTest, ::testing::ValuesIn(kLockPlaces),
                         [](const auto& row) { return std::string(row.param.name); });

// A source whose name is one of the converter's own would make the summary the lock, a
// temporary file or a record: refused before anything is written.
TEST(ReservedNames, SourceNamedLikeTheConvertersOwnFilesIsRefused) {
  for (const char* name :
       {".tomilconv.lock", ".tomilconv-123-1.tmp", ".tomilconv-record-0123456789abcdef"}) {
    ScratchDir root;
    root.Write(name, kSource);
    fs::create_directory(root.Path() / "temp");
    RunPaths paths(root.Path());
    paths.source = root.Path() / name;

    EXPECT_THAT(Convert(paths), Optional(HasSubstr("is kept for the converter's own files")))
        << name;
    EXPECT_TRUE(fs::is_empty(root.Path() / "temp")) << name;
  }
}

// The real file system, on which someone exchanges the output folder for a link to another folder
// once the run has put some of its files in place.
class SwappedPartWay : public Env {
 public:
  SwappedPartWay(fs::path folder, fs::path link, int after)
      : folder_(std::move(folder)), link_(std::move(link)), after_(after) {}

  int Link(int fd, const Folder& folder, const std::string& name) override {
    CountAndSwap(name);
    return Env::Link(fd, folder, name);
  }
  int Rename(const Folder& folder, const std::string& from, const std::string& to) override {
    CountAndSwap(to);
    return Env::Rename(folder, from, to);
  }
  bool swapped = false;

 private:
  void CountAndSwap(const std::string& name) {
    if (IsTemporaryName(name) || ++placed_ != after_) return;
    swapped = ::renameat2(AT_FDCWD, folder_.c_str(), AT_FDCWD, link_.c_str(), RENAME_EXCHANGE) == 0;
  }
  const fs::path folder_;
  const fs::path link_;
  const int after_;
  int placed_ = 0;
};

// The output folder is held for the whole run: swapped for a link part-way, it keeps every output,
// and the folder the link leads to never receives one.
TEST(HeldFolder, SwappedForALinkPartWayReceivesEveryOutputAndTheOtherNone) {
  ScratchDir root;
  const RunPaths paths(root.Path());
  std::string persons;
  for (int id = 1; id <= 200; ++id) {
    persons += "<p id=\"" + std::to_string(id) + "\"><photo b64=\"T\">QUJD</photo><file>" +
               std::to_string(id) + ".jpg</file></p>";
  }
  root.Write("tree.xml", "<tomilrecord date=\"d\"><tree file=\"f\" root=\"1\"/><Pers>" + persons +
                             "</Pers></tomilrecord>");
  fs::create_directory(paths.output);
  root.Write("other/keep.txt", "someone else's");
  fs::create_directory_symlink(root.Path() / "other", root.Path() / "swap");
  SwappedPartWay env(paths.output, root.Path() / "swap", 100);

  EXPECT_EQ(Convert(paths, false, env), std::nullopt);

  ASSERT_TRUE(env.swapped) << "the folder was not exchanged part-way";
  EXPECT_EQ(FileNames(root.Path() / "other"), std::vector<std::string>{"keep.txt"});
  EXPECT_EQ(ReadFile(root.Path() / "other/keep.txt"), "someone else's");
  // The folder itself, under the link's old name now, holds the summary and every person's files.
  EXPECT_EQ(FileNames(root.Path() / "swap").size(), 1u + 2 * 200);
  ExpectCleanOutput(root.Path() / "swap");
}

}  // namespace
}  // namespace tomil::testing

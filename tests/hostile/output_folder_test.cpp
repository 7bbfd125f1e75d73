// The output folder is the user's: no output ever replaces the source, however the two are
// reached; the lock file is never followed through a link nor taken from something not of ours;
// the names of the converter's own files are never an output's.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

  for (const bool if_there : {false, true}) {
    try {
      if (if_there) {
        OutputFolderLock::TakeIfThere(Env::Default(), folder);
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

// A lock file of another user: refused, saying whose it is and what to do, and left as it is.
// Whether this user can open it (it is open to all, and its owner could hold it at will) or not.
// Giving a file to another user, and running as one, takes root.
struct ForeignLock {
  const char* name;
  bool run_as_nobody;  // otherwise the run is root's
  uid_t owner;
  mode_t mode;
};

std::ostream& operator<<(std::ostream& out, const ForeignLock& row) { return out << row.name; }

constexpr uid_t kNobodyToBe = static_cast<uid_t>(-1);  // the user "nobody", looked up
constexpr uid_t kNamelessUser = 54321;

const ForeignLock kForeignLocks[] = {
    {"OpenToAllOfAnotherUser", false, kNobodyToBe, 0666},
    {"OfAUserWithoutAName", false, kNamelessUser, 0666},
    {"ClosedToThisUser", true, 0, 0644},
};

class ForeignLockTest : public ::testing::TestWithParam<ForeignLock> {};

// Takes the folder in a child process, as the user nobody where asked: the message it fails with.
std::string TakeInAChild(const std::string& folder, const passwd& nobody, bool as_nobody) {
  int pipe[2];
  if (::pipe(pipe) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe[0]);
    if (as_nobody && (::setgid(nobody.pw_gid) != 0 || ::setuid(nobody.pw_uid) != 0)) ::_exit(2);
    std::string message = "the folder was taken";
    try {
      const Folder held(folder);
      OutputFolderLock::Take(Env::Default(), held);
    } catch (const FileError& error) {
      message = error.what();
    }
    const bool written =
        ::write(pipe[1], message.data(), message.size()) == static_cast<ssize_t>(message.size());
    ::_exit(written ? 0 : 3);
  }
  ::close(pipe[1]);
  std::string message;
  char buffer[512];
  for (ssize_t got; (got = ::read(pipe[0], buffer, sizeof buffer)) > 0;)
    message.append(buffer, got);
  ::close(pipe[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return message;
}

TEST_P(ForeignLockTest, IsRefusedSayingWhoseItIs) {
  const ForeignLock& row = GetParam();
  const passwd* nobody = ::getpwnam("nobody");
  if (::geteuid() != 0 || nobody == nullptr) {
    GTEST_SKIP() << "giving a file to another user, or running as one, takes root and a user "
                    "\"nobody\"";
  }
  ScratchDir root;
  fs::permissions(root.Path(), fs::perms(0755));
  const fs::path lock = root.Path() / kLockFileName;
  std::ofstream(lock) << "theirs";
  const uid_t owner = row.owner == kNobodyToBe ? nobody->pw_uid : row.owner;
  ASSERT_EQ(::chown(lock.c_str(), owner, 0), 0);
  ASSERT_EQ(::chmod(lock.c_str(), row.mode), 0);
  const passwd* entry = ::getpwuid(owner);
  const std::string name = entry != nullptr ? entry->pw_name : std::to_string(owner);

  const std::string message = TakeInAChild(root.Dir(), *nobody, row.run_as_nobody);

  EXPECT_EQ(message, "cannot write into " + root.Dir() + ": the lock file " + lock.string() +
                         " belongs to another user (" + name +
                         "); remove it if no conversion is running there, or ask its owner");
  struct stat status {};
  ASSERT_EQ(::stat(lock.c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, owner);
  EXPECT_EQ(ReadFile(lock), "theirs");
}

INSTANTIATE_TEST_SUITE_P(Locks, ForeignLockTest, ::testing::ValuesIn(kForeignLocks),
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

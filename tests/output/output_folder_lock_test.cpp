// The output folder's lock file at the end of a run: it goes, but only while its name still is the
// file the run took; whatever took the name meanwhile is someone else's and stays, and so does what
// a link there leads to.

#include "output/output_folder_lock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "base/utf8_path.h"
#include "output/own_files.h"
#include "testing/scratch_dir.h"

namespace tomil {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::ScratchDir;

TEST(OutputFolderLockTest, ItsFileGoesWithTheLock) {
  ScratchDir folder;
  {
    const Folder held_folder(folder.Dir());
    const auto held = OutputFolderLock::Take(Env::Default(), held_folder);
    EXPECT_TRUE(fs::exists(folder.Path() / kLockFileName));
  }
  EXPECT_FALSE(fs::exists(folder.Path() / kLockFileName));
}

// Another file renamed over the lock's name while the run holds it. Windows lets no program take
// the name of a file held unshared; Wine lets its Unix side do so, and lets the folder be moved
// away and made anew, which is what is tried where the name cannot be taken.
TEST(OutputFolderLockTest, FileThatTookItsNameMeanwhileStays) {
  ScratchDir root;
  const fs::path folder = root.Path() / "out";
  fs::create_directory(folder);
  {
    const Folder held_folder(Utf8FromPath(folder) + "/");
    const auto held = OutputFolderLock::Take(Env::Default(), held_folder);
    root.Write("other", "someone else's");
    std::error_code refused;
    fs::rename(root.Path() / "other", folder / kLockFileName, refused);
    if (refused) {
      fs::rename(folder, root.Path() / "moved", refused);
      if (refused) GTEST_SKIP() << "nothing can take the name of a lock held here: " << refused;
      fs::create_directory(folder);
      fs::rename(root.Path() / "other", folder / kLockFileName);
    }
  }
  EXPECT_EQ(ReadFile(folder / kLockFileName), "someone else's");
}

#ifndef _WIN32
// A link put in the lock's place is neither removed nor followed.
TEST(OutputFolderLockTest, LinkThatTookItsNameMeanwhileStaysAndSoDoesWhereItLeads) {
  ScratchDir root;
  const std::string outside = root.Write("outside.txt", "not the converter's");
  fs::create_directory(root.Path() / "out");
  const fs::path lock = root.Path() / "out" / kLockFileName;
  {
    const Folder held_folder(root.Dir() + "out/");
    const auto held = OutputFolderLock::Take(Env::Default(), held_folder);
    fs::remove(lock);
    fs::create_symlink(outside, lock);
  }
  EXPECT_TRUE(fs::is_symlink(lock));
  EXPECT_EQ(ReadFile(outside), "not the converter's");
}
#endif

}  // namespace
}  // namespace tomil

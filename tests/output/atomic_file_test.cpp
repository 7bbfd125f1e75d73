#include "output/atomic_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "output/own_files.h"
#include "platform/platform.h"
#include "testing/held_file.h"
#include "testing/scratch_dir.h"

namespace tomil {
namespace {

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::ThrowsMessage;
using tomil::testing::HeldFile;
using tomil::testing::ReadFile;
using tomil::testing::ScratchDir;
using tomil::testing::WriteFileAt;

// A file of a picture's size: comparing it with an earlier file takes several reads.
const std::string kLargeContent = [] {
  std::string bytes;
  for (int i = 0; bytes.size() < 200'000; ++i) bytes += std::to_string(i) + ",";
  return bytes;
}();

std::vector<std::string> Entries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(AtomicFileTest, AppearsWithEverythingWrittenOnlyOnCommit) {
  ScratchDir dir;
  const std::string target = dir.File("7.xml");
  {
    const HeldFile at(target);
    AtomicFile file(Env::Default(), at.folder, at.name);
    file.Write("head,");
    file.Write(kLargeContent);
    file.Write(",tail");
    EXPECT_FALSE(std::filesystem::exists(target));
    file.Commit();
  }
  EXPECT_EQ(ReadFile(target), "head," + kLargeContent + ",tail");
  EXPECT_THAT(Entries(dir.Path()), ElementsAre("7.xml"));
}

#ifndef _WIN32
// POSIX systems with unnamed files show a new file under no other name, not even while it is
// written.
TEST(AtomicFileTest, NewFileIsSeenUnderNoOtherName) {
  ScratchDir dir;
  const HeldFile at(dir.File("7.xml"));
  AtomicFile file(Env::Default(), at.folder, at.name);
  file.Write(kLargeContent);
  EXPECT_THAT(Entries(dir.Path()), IsEmpty());
  file.Commit();
  EXPECT_THAT(Entries(dir.Path()), ElementsAre("7.xml"));
}
#endif

// A file that appears at the target while the new one is written is replaced, as an earlier one
// would be, and no temporary file is left.
TEST(AtomicFileTest, FileAppearingAtTheTargetMeanwhileIsReplaced) {
  ScratchDir dir;
  const std::string target = dir.File("7.xml");
  const HeldFile at(target);
  AtomicFile file(Env::Default(), at.folder, at.name);
  file.Write(kLargeContent);
  dir.Write("7.xml", "someone else's");
  EXPECT_TRUE(file.Commit());
  EXPECT_EQ(ReadFile(target), kLargeContent);
  EXPECT_THAT(Entries(dir.Path()), ElementsAre("7.xml"));
}

// A writer that knows no earlier file is there has the file written without looking: the same
// bytes at the target are not compared but replaced, and nothing else is left.
TEST(AtomicFileTest, FileSaidToBeAbsentIsWrittenWithoutLookingAtTheTarget) {
  ScratchDir dir;
  const std::string target = dir.Write("7.xml", kLargeContent);
  EXPECT_FALSE(WriteFileAt(Env::Default(), target, kLargeContent).written);
  EXPECT_TRUE(
      WriteFileAt(Env::Default(), target, kLargeContent, AtomicFile::Earlier::None).written);
  EXPECT_EQ(ReadFile(target), kLargeContent);
  EXPECT_THAT(Entries(dir.Path()), ElementsAre("7.xml"));
}

#ifndef _WIN32
// A file written whole without a name beforehand (on another thread, say) is given its name on
// Commit, replacing whatever came there meanwhile; without Commit it is gone.
TEST(AtomicFileTest, FileWrittenWithoutANameIsNamedOnCommitOnly) {
  ScratchDir dir;
  const std::string target = dir.File("7.xml");
  const HeldFile at(target);
  {
    AtomicFile file(Env::Default(), at.folder, at.name,
                    UnnamedFile::WriteWhole(Env::Default(), at.folder, kLargeContent));
    EXPECT_THAT(Entries(dir.Path()), IsEmpty());
  }
  EXPECT_THAT(Entries(dir.Path()), IsEmpty());

  AtomicFile file(Env::Default(), at.folder, at.name,
                  UnnamedFile::WriteWhole(Env::Default(), at.folder, kLargeContent));
  dir.Write("7.xml", "someone else's");
  EXPECT_TRUE(file.Commit());
  EXPECT_EQ(ReadFile(target), kLargeContent);
  EXPECT_THAT(Entries(dir.Path()), ElementsAre("7.xml"));
}
#endif

TEST(AtomicFileTest, WithoutCommitLeavesNeitherFileNorTemporary) {
  ScratchDir dir;
  {
    const HeldFile at(dir.File("7.xml"));
    AtomicFile file(Env::Default(), at.folder, at.name);
    file.Write(kLargeContent);
  }
  EXPECT_THAT(Entries(dir.Path()), IsEmpty());
}

TEST(AtomicFileTest, EarlierFileStaysIntactUntilCommit) {
  ScratchDir dir;
  const std::string target = dir.Write("7.xml", "earlier");
  const HeldFile at(target);
  AtomicFile file(Env::Default(), at.folder, at.name);
  file.Write(kLargeContent);
  EXPECT_EQ(ReadFile(target), "earlier");
  file.Commit();
  EXPECT_EQ(ReadFile(target), kLargeContent);
  EXPECT_THAT(Entries(dir.Path()), ElementsAre("7.xml"));
}

TEST(AtomicFileTest, WriteFileAtomicallyReplacesALongerFile) {
  ScratchDir dir;
  const std::string target = dir.Write("p_a.jpg", kLargeContent);
  WriteFileAt(Env::Default(), target, "short");
  EXPECT_EQ(ReadFile(target), "short");
  EXPECT_THAT(Entries(dir.Path()), ElementsAre("p_a.jpg"));
}

enum class Step { Create, Write, Close, Rename };

// The real system calls, except that one step fails with the given error.
class FaultyFileSystem : public Env {
 public:
  FaultyFileSystem(Step step, int error) : step_(step), error_(error) {}

  int CreateExclusive(const Folder& folder, const std::string& name) override {
    return step_ == Step::Create ? Refuse() : Env::CreateExclusive(folder, name);
  }
  int CreateUnnamed(const Folder& folder) override {
    return step_ == Step::Create ? Refuse() : Env::CreateUnnamed(folder);
  }
  long Write(int fd, const void* data, std::size_t size) override {
    return step_ == Step::Write ? Refuse() : Env::Write(fd, data, size);
  }
  int Close(int fd) override {
    int result = Env::Close(fd);  // the descriptor is gone either way, as with close(2)
    return step_ == Step::Close ? Refuse() : result;
  }
  int Rename(const Folder& folder, const std::string& from, const std::string& to) override {
    return step_ == Step::Rename ? Refuse() : Env::Rename(folder, from, to);
  }
  // Linking an unnamed file at the target puts it in place, as a rename does.
  int Link(int fd, const Folder& folder, const std::string& name) override {
    return step_ == Step::Rename && !IsTemporaryName(name) ? Refuse() : Env::Link(fd, folder, name);
  }

 private:
  int Refuse() const {
    errno = error_;
    return -1;
  }
  Step step_;
  int error_;
};

struct FaultCase {
  const char* label;
  Step step;
  int error;
  std::string content;
};

class AtomicFileFaultTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(AtomicFileFaultTest, NamesTargetAndReasonAndKeepsEarlierFile) {
  ScratchDir dir;
  const std::string target = dir.Write("7.xml", "earlier");
  FaultyFileSystem faulty(GetParam().step, GetParam().error);
  {
    EXPECT_THAT([&] { WriteFileAt(faulty, target, GetParam().content); },
                ThrowsMessage<FileError>(
                    AllOf(HasSubstr(target), HasSubstr(platform::ErrorText(GetParam().error)))));
  }
  EXPECT_EQ(ReadFile(target), "earlier");
  EXPECT_THAT(Entries(dir.Path()), ElementsAre("7.xml"));
}

// Without an earlier file the new one is made without a name where the platform can; a failure at
// any step leaves the folder as it was, empty.
TEST_P(AtomicFileFaultTest, NamesTargetAndReasonAndLeavesNoFile) {
  ScratchDir dir;
  const std::string target = dir.File("7.xml");
  FaultyFileSystem faulty(GetParam().step, GetParam().error);
  {
    EXPECT_THAT([&] { WriteFileAt(faulty, target, GetParam().content); },
                ThrowsMessage<FileError>(
                    AllOf(HasSubstr(target), HasSubstr(platform::ErrorText(GetParam().error)))));
  }
  EXPECT_THAT(Entries(dir.Path()), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Steps, AtomicFileFaultTest,
    ::testing::Values(FaultCase{"Create", Step::Create, EACCES, "new"},
                      // A small file reaches the disk only when committed, a large one on the way.
                      FaultCase{"WriteOnCommit", Step::Write, ENOSPC, "new"},
                      FaultCase{"WriteOnTheWay", Step::Write, ENOSPC, kLargeContent},
                      FaultCase{"Close", Step::Close, EIO, "new"},
                      FaultCase{"Rename", Step::Rename, EXDEV, "new"}),
    [](const auto& param_info) { return std::string(param_info.param.label); });

// Hands out at most a few bytes per call and is interrupted once, as write(2) may be.
class ChunkedFileSystem : public Env {
 public:
  long Write(int fd, const void* data, std::size_t size) override {
    if (++calls == 2) {
      errno = EINTR;
      return -1;
    }
    return Env::Write(fd, data, std::min<std::size_t>(size, 4093));
  }
  int calls = 0;
};

TEST(AtomicFileTest, ContinuesShortAndInterruptedWrites) {
  ScratchDir dir;
  const std::string target = dir.File("7.xml");
  ChunkedFileSystem chunked;
  WriteFileAt(chunked, target, kLargeContent);
  EXPECT_GT(chunked.calls, 2);
  EXPECT_EQ(ReadFile(target), kLargeContent);
}

TEST(AtomicFileTest, RefusesATooLongNameBeforeCreatingAnything) {
  ScratchDir dir;
  // No platform takes a file name of more than 255 characters.
  const HeldFile at(dir.File(std::string(256, 'n')));
  EXPECT_THROW(AtomicFile(Env::Default(), at.folder, at.name), FileError);
  EXPECT_THAT(Entries(dir.Path()), IsEmpty());
}

TEST(AtomicFileTest, MissingFolderFailsNamingTheTarget) {
  ScratchDir dir;
  const std::string target = dir.File("missing/7.xml");
  const HeldFile at(target);
  EXPECT_THAT(
      [&] { AtomicFile file(Env::Default(), at.folder, at.name); },
      ThrowsMessage<FileError>(AllOf(HasSubstr(target), HasSubstr(platform::ErrorText(ENOENT)))));
  EXPECT_THAT(Entries(dir.Path()), IsEmpty());
}

}  // namespace
}  // namespace tomil

// A re-run writes mostly what is there already: a file that would end exactly as it is stays
// untouched (same bytes, same time, no temporary file, no rename); any other is replaced whole,
// as always.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "output/atomic_file.h"
#include "testing/held_file.h"
#include "testing/scratch_dir.h"

namespace tomil {
namespace {

using ::testing::ElementsAre;
using testing::HeldFile;
using testing::ReadFile;
using testing::ScratchDir;
using testing::WriteFileAt;

// The real file system, counting the files it creates and puts in place.
class CountingFileSystem : public Env {
 public:
  int CreateExclusive(const Folder& folder, const std::string& name) override {
    ++created;
    return Env::CreateExclusive(folder, name);
  }
  int Rename(const Folder& folder, const std::string& from, const std::string& to) override {
    ++renamed;
    return Env::Rename(folder, from, to);
  }
  int created = 0;
  int renamed = 0;
};

// Content over several of the file's buffers, so that it is compared a piece at a time.
std::string Content(char last = 'z') {
  std::string bytes;
  for (int i = 0; bytes.size() < 300'000; ++i) bytes += std::to_string(i) + ";";
  bytes.back() = last;
  return bytes;
}

// Writes bytes to target in uneven pieces, as the summary is written; returns what Commit says.
bool WriteInPieces(Env& env, const std::string& target, const std::string& bytes) {
  const HeldFile held(target);
  AtomicFile file(env, held.folder, held.name);
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t piece = std::min<std::size_t>(bytes.size() - at, 7'000 + at % 50'000);
    file.Write(std::string_view(bytes).substr(at, piece));
    at += piece;
  }
  return file.Commit();
}

std::vector<std::string> Entries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

TEST(UnchangedFileTest, SameBytesLeaveTheFileUntouched) {
  ScratchDir dir;
  const std::string target = dir.Write("7.xml", Content());
  const auto time = std::filesystem::last_write_time(target);
  CountingFileSystem files;

  EXPECT_FALSE(WriteInPieces(files, target, Content()));
  EXPECT_FALSE(WriteFileAt(files, target, Content()).written);

  EXPECT_EQ(files.created, 0);
  EXPECT_EQ(files.renamed, 0);
  EXPECT_EQ(std::filesystem::last_write_time(target), time);
  EXPECT_THAT(Entries(dir.Path()), ElementsAre("7.xml"));
}

struct ChangeCase {
  const char* name;
  std::string earlier;
  std::string now;
};

void PrintTo(const ChangeCase& change, std::ostream* out) { *out << change.name; }

class ChangedFileTest : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(ChangedFileTest, IsReplacedWholeWithTheNewBytes) {
  ScratchDir dir;
  const std::string target = dir.Write("7.xml", GetParam().earlier);
  CountingFileSystem files;

  EXPECT_TRUE(WriteInPieces(files, target, GetParam().now));

  EXPECT_EQ(ReadFile(target), GetParam().now);
  EXPECT_EQ(files.renamed, 1);
  EXPECT_THAT(Entries(dir.Path()), ElementsAre("7.xml"));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ChangedFileTest,
    ::testing::Values(ChangeCase{"SameSizeOtherLastByte", Content('z'), Content('y')},
                      ChangeCase{"OtherFirstByte", "#" + Content().substr(1), Content()},
                      ChangeCase{"Longer", Content(), Content() + "more"},
                      ChangeCase{"Shorter", Content() + "more", Content()},
                      ChangeCase{"EarlierEmpty", "", Content()},
                      ChangeCase{"NowEmpty", Content(), ""}),
    [](const auto& test) { return std::string(test.param.name); });

// Only a regular file is compared: a link at the path is replaced, and what it points to stays.
TEST(UnchangedFileTest, LinkAtThePathIsReplacedNotFollowed) {
  ScratchDir dir;
  const std::string elsewhere = dir.Write("elsewhere.xml", Content());
  const std::string target = dir.File("7.xml");
  std::error_code error;
  std::filesystem::create_symlink(elsewhere, target, error);
  if (error) GTEST_SKIP() << "no symbolic links here: " << error.message();

  EXPECT_TRUE(WriteFileAt(Env::Default(), target, Content()).written);

  EXPECT_FALSE(std::filesystem::is_symlink(target));
  EXPECT_EQ(ReadFile(target), Content());
  EXPECT_EQ(ReadFile(elsewhere), Content());
}

}  // namespace
}  // namespace tomil

// The record of a run's files: what it keeps of each file, and that a record that is not sound in
// every line is trusted in nothing.

#include "output/output_record.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "output/own_files.h"
#include "platform/platform.h"
#include "testing/scratch_dir.h"

namespace tomil::testing {
namespace {

using ::testing::HasSubstr;
using State = OutputRecord::State;

constexpr std::string_view kHeading = "# tomilconv record 2: files written here for tree.xml\n";

// The real file system, counting the bytes read.
class CountingReads : public Env {
 public:
  long Read(int fd, void* buffer, std::size_t size) override {
    const long got = Env::Read(fd, buffer, size);
    if (got > 0) read += static_cast<std::uint64_t>(got);
    return got;
  }
  std::uint64_t read = 0;
};

class OutputRecordTest : public ::testing::Test {
 protected:
  std::string RecordPath() const { return dir_.Dir() + RecordName("tree.xml"); }
  OutputRecord Read(Env& env = Env::Default()) const {
    return ReadOutputRecord(env, Folder(dir_.Dir()), RecordName("tree.xml"));
  }
  std::string WriteRecord(std::string_view text) const {
    return dir_.Write(RecordName("tree.xml"), text);
  }

  ScratchDir dir_;
};

// Every file comes back with its stamp, whatever its name, across the pieces the record is
// written in.
TEST_F(OutputRecordTest, KeepsEachFileWithItsStampAndAnyName) {
  std::vector<std::string> names;
  for (const char* name :
       {"1.xml", "p_100% photo.jpg", "line\nbreak.xml", "cr\r.xml", "p_фото №1.jpg"}) {
    // Windows takes no line break in a name.
    if (platform::FileNameProblem(name).empty()) names.emplace_back(name);
  }
  for (int k = 0; k < 20000; ++k) names.push_back("person " + std::to_string(k) + ".xml");
  std::sort(names.begin(), names.end());
  std::vector<platform::FileStamp> stamps;
  const Folder folder(dir_.Dir());
  OutputRecordWriter writer(Env::Default(), folder, "tree.xml");
  for (std::size_t k = 0; k < names.size(); ++k) {
    stamps.push_back({{2049, 1000 + k}, 10 * k, -5 + static_cast<long long>(k)});
    writer.Add(names[k], stamps.back());
  }
  writer.Commit();

  const OutputRecord record = Read();
  ASSERT_EQ(record.state, State::Read) << record.problem;
  ASSERT_EQ(record.files.size(), names.size());
  for (std::size_t k = 0; k < names.size(); ++k) {
    EXPECT_EQ(record.files[k].name, names[k]);
    EXPECT_EQ(record.files[k].stamp, stamps[k]) << names[k];
  }
}

TEST_F(OutputRecordTest, NoRecordIsNone) { EXPECT_EQ(Read().state, State::None); }

// An earlier version's record names files without their stamps: it is read, and none of its files
// can match one on the disk.
TEST_F(OutputRecordTest, RecordOfNamesOnlyIsReadWithoutStamps) {
  WriteRecord("# tomilconv: files written here for tree.xml\n2.xml\np_a.jpg\r\n");
  const OutputRecord record = Read();
  ASSERT_EQ(record.state, State::Read);
  ASSERT_EQ(record.files.size(), 2u);
  EXPECT_EQ(record.files[1].name, "p_a.jpg");
  EXPECT_FALSE(record.files[0].stamp.Known());
}

struct DamagedCase {
  const char* name;
  std::string text;
  const char* problem;
};

class DamagedRecordTest : public OutputRecordTest,
                          public ::testing::WithParamInterface<DamagedCase> {};

// One line that is not sound is enough: nothing of the record is trusted, never part of it.
TEST_P(DamagedRecordTest, IsTrustedInNothing) {
  WriteRecord(GetParam().text);
  const OutputRecord record = Read();
  EXPECT_EQ(record.state, State::Damaged);
  EXPECT_TRUE(record.files.empty());
  EXPECT_THAT(record.problem, HasSubstr(RecordPath()));
  EXPECT_THAT(record.problem, HasSubstr(GetParam().problem));
}

const std::string kGood = "1 2 3 4 1.xml\n";

INSTANTIATE_TEST_SUITE_P(
    Lines, DamagedRecordTest,
    ::testing::Values(
        DamagedCase{"EscapedNul", std::string(kHeading) + kGood + "1 2 3 4 tree.xml%00\n",
                    "names no file"},
        DamagedCase{"RawNul", std::string(kHeading) + kGood + std::string("1 2 3 4 a\0b.xml\n", 16),
                    "names no file"},
        DamagedCase{"OutOfTheFolder", std::string(kHeading) + "1 2 3 4 ../export.xml\n" + kGood,
                    "names no file"},
        DamagedCase{"IntoASubfolder", std::string(kHeading) + "1 2 3 4 sub/2.xml\n",
                    "names no file"},
        DamagedCase{"Parent", std::string(kHeading) + "1 2 3 4 ..\n", "names no file"},
        DamagedCase{"TheLock", std::string(kHeading) + "1 2 3 4 .tomilconv.lock\n",
                    "names no file"},
        DamagedCase{"AnotherRecord",
                    std::string(kHeading) + "1 2 3 4 .tomilconv-record-0123456789abcdef\n",
                    "names no file"},
        DamagedCase{"NoStamp", std::string(kHeading) + "1.xml\n", "names no file"},
        DamagedCase{"StampNotANumber", std::string(kHeading) + "1 2 x 4 1.xml\n", "names no file"},
        DamagedCase{"BrokenEscape", std::string(kHeading) + "1 2 3 4 a%4.xml\n", "names no file"},
        DamagedCase{"EmptyName", std::string(kHeading) + "1 2 3 4 \n", "names no file"},
        DamagedCase{"LongLine", std::string(kHeading) + "1 2 3 4 " + std::string(5000, 'a') + "\n",
                    "longer than any record"},
        DamagedCase{"NoHeading", kGood, "does not start as a record"},
        DamagedCase{"Empty", "", "does not start as a record"},
        DamagedCase{"AnotherExport",
                    "# tomilconv record 2: files written here for other.xml\n" + kGood,
                    "names another export"}),
    [](const auto& test) { return std::string(test.param.name); });

// A huge file in the record's place, most of it holes, costs no more than its first block: it is
// refused before it is read whole.
TEST_F(OutputRecordTest, HugeFileIsRefusedWithoutBeingReadWhole) {
  for (const std::string& start : {std::string(), std::string(kHeading) + kGood}) {
    const std::string path = WriteRecord(start);
    std::filesystem::resize_file(PathFromUtf8(path), std::uintmax_t{1} << 30);
    CountingReads env;
    const OutputRecord record = Read(env);
    EXPECT_EQ(record.state, State::Damaged);
    EXPECT_LE(env.read, std::uint64_t{64} << 10);
  }
}

// A record may be as large as a line for each file its folder holds, and no larger.
TEST_F(OutputRecordTest, LargeRecordMustHaveTheFilesOfItsFolder) {
  std::string text(kHeading);
  for (int k = 0; text.size() < (std::size_t{17} << 20); ++k) {
    text += "1 2 3 4 " + std::to_string(k) + "-a-long-name-of-a-person-document.xml\n";
  }
  WriteRecord(text);
  const OutputRecord record = Read();
  EXPECT_EQ(record.state, State::Damaged);
  EXPECT_THAT(record.problem, HasSubstr("larger than a record of its folder can be"));
}

TEST_F(OutputRecordTest, FolderInItsPlaceCannotBeRead) {
  std::filesystem::create_directory(PathFromUtf8(RecordPath()));
  const OutputRecord record = Read();
  EXPECT_EQ(record.state, State::Unreadable);
  EXPECT_THAT(record.problem, HasSubstr("is no regular file"));
}

}  // namespace
}  // namespace tomil::testing

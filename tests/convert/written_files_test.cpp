// The files a pass wrote, found again by name: the writer noted last for each, across the table's
// growth, and names told apart as the platform tells them.

#include "convert/written_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace tomil {
namespace {

// Checks WrittenFiles by noting hand-made writers and reading them back through Find, Contains,
// Names and Size. Note hands back the writer it displaced, or nothing for a new name, so the tests
// follow both the table's state and that return value. One helper builds the writers, leaving
// their picture field at its default, and another compares them field by field.
FileWriter Writer(FileWriter::Kind kind, std::size_t position, std::string id, std::string name) {
  FileWriter writer;
  writer.kind = kind;
  writer.position = position;
  writer.id = std::move(id);
  writer.name = std::move(name);
  return writer;
}

void ExpectSameWriter(const FileWriter& found, const FileWriter& noted) {
  EXPECT_EQ(found.kind, noted.kind);
  EXPECT_EQ(found.position, noted.position);
  EXPECT_EQ(found.id, noted.id);
  EXPECT_EQ(found.name, noted.name);
  EXPECT_EQ(found.picture, noted.picture);
}

TEST(WrittenFilesTest, TheLastWriterOfANameIsFoundAndTheOneBeforeItReturned) {
  WrittenFiles files;
  const FileWriter summary = Writer(FileWriter::Kind::Summary, 0, "", "tree.xml");
  const FileWriter person = Writer(FileWriter::Kind::PersonDocument, 7, "12", "12.xml");
  EXPECT_FALSE(files.Note(summary));
  EXPECT_FALSE(files.Note(person));
  EXPECT_FALSE(files.Find("13.xml"));
  EXPECT_FALSE(files.Contains("13.xml"));
  ExpectSameWriter(*files.Find("12.xml"), person);

  // Kind, position and id all differ from the earlier writer of 12.xml, so a replacement that kept
  // any of these old fields would show.
  const FileWriter again = Writer(FileWriter::Kind::Picture, 9, "id with \xD0\xB6", "12.xml");
  const std::optional<FileWriter> earlier = files.Note(again);
  // Stops the test here if nothing came back, since the next line dereferences the result.
  ASSERT_TRUE(earlier);
  ExpectSameWriter(*earlier, person);
  ExpectSameWriter(*files.Find("12.xml"), again);
  ExpectSameWriter(*files.Find("tree.xml"), summary);
  EXPECT_EQ(files.Size(), 2u);
  std::vector<std::string_view> names = files.Names();
  // Sorted first, so that the check does not depend on the order in which Names lists them.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string_view>{"12.xml", "tree.xml"}));
}

TEST(WrittenFilesTest, EveryFileIsFoundAfterTheTableGrewPastWhatWasReserved) {
  constexpr std::size_t kFiles = 50'000;
  WrittenFiles files;
  files.Reserve(10);
  for (std::size_t k = 0; k < kFiles; ++k) {
    ASSERT_FALSE(files.Note(Writer(FileWriter::Kind::PersonDocument, k, std::to_string(k),
                                   std::to_string(k) + ".xml")));
  }
  // Mismatches are counted and checked once, so a broken table gives one failure instead of up to
  // 50,000.
  std::size_t wrong = 0;
  for (std::size_t k = 0; k < kFiles; ++k) {
    const std::optional<FileWriter> found = files.Find(std::to_string(k) + ".xml");
    // The test for a missing entry comes first and short-circuits, so an empty result is counted
    // and never dereferenced.
    wrong += !found || found->position != k || found->id != std::to_string(k);
  }
  EXPECT_EQ(wrong, 0u);
  // The names noted end at 49999.xml, so 50000.xml must be absent.
  EXPECT_FALSE(files.Contains(std::to_string(kFiles) + ".xml"));
  EXPECT_EQ(files.Names().size(), kFiles);
}

// Names of one std::hash, as tools/generate_tree.py --colliding-ids makes them for the person
// documents of half its ids: a table probed from that hash would start every search at one slot.
TEST(WrittenFilesTest, NamesOfOneStandardHashAreToldApart) {
  const std::string names[] = {"!}H,W#RNQhWULJn6.xml", "(Q^YCh(~KLr5g.RS.xml",
                               "2VO$NKfx(7uU,+eK.xml", "4V+B.cW;@%I0_@ZP.xml"};
  for (const std::string& name : names) {
    ASSERT_EQ(std::hash<std::string_view>{}(name), std::hash<std::string_view>{}(names[0]))
        << "the fixture no longer collides: " << name;
  }
  WrittenFiles files;
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_FALSE(files.Note(Writer(FileWriter::Kind::PersonDocument, k, "id", names[k])));
  }
  const FileWriter again = Writer(FileWriter::Kind::PersonDocument, 3, "again", names[1]);
  const std::optional<FileWriter> earlier = files.Note(again);
  ASSERT_TRUE(earlier);
  EXPECT_EQ(earlier->position, 1u);
  ExpectSameWriter(*files.Find(names[1]), again);
  EXPECT_EQ(files.Find(names[2])->position, 2u);
  EXPECT_FALSE(files.Contains(names[3]));
  EXPECT_EQ(files.Names(), (std::vector<std::string_view>{names[0], names[1], names[2]}));
}

// Where the platform takes two spellings for one file, the second writer replaces the first and
// the name is recorded as the last one spelt it; elsewhere they are two files.
TEST(WrittenFilesTest, NamesAreToldApartAsThePlatformTellsThem) {
  WrittenFiles files;
  const FileWriter upper = Writer(FileWriter::Kind::Picture, 1, "1", "P_Photo.jpg");
  const FileWriter lower = Writer(FileWriter::Kind::Picture, 2, "2", "p_photo.jpg");
  ASSERT_FALSE(files.Note(upper));
  const std::optional<FileWriter> earlier = files.Note(lower);
  // The platform's own comparison picks the branch at run time.
  if (platform::SameFileName(upper.name, lower.name)) {
    ASSERT_TRUE(earlier);
    ExpectSameWriter(*earlier, upper);
    // This third spelling was never noted, yet must reach the same entry.
    ExpectSameWriter(*files.Find("P_PHOTO.JPG"), lower);
    EXPECT_EQ(files.Names(), std::vector<std::string_view>{"p_photo.jpg"});
  } else {
    EXPECT_FALSE(earlier);
    ExpectSameWriter(*files.Find("P_Photo.jpg"), upper);
    EXPECT_EQ(files.Size(), 2u);
  }
}

}  // namespace
}  // namespace tomil

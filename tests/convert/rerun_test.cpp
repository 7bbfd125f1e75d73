// Converting again into the same folder touches only what changed: a file that would end exactly
// as it is keeps its bytes, its time and its inode; the files that change are replaced whole.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "base/utf8_path.h"
#include "convert/conversion_fixture.h"

namespace tomil::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// b's parent is a, so a's own data is also in b's document; c stands alone.
constexpr std::string_view kFamily =
    R"(<p id="a"><n>Анна</n></p>)"
    R"(<p id="b"><n>Борис</n><father id="a"/><photo b64="T">QUJD</photo><file>b.jpg</file></p>)"
    R"(<p id="c"><n>Клара</n></p>)";

class RerunTest : public ConversionTest {
 protected:
  // Every output file's modification time, by name.
  std::map<std::string, std::filesystem::file_time_type> Times() const {
    std::map<std::string, std::filesystem::file_time_type> times;
    for (const std::string& name : OutputNames()) {
      times[name] = std::filesystem::last_write_time(PathFromUtf8(OutputPath(name)));
    }
    return times;
  }

  // Runs the pass again on persons and returns the names of the files it put in place.
  std::vector<std::string> RerunPlacing(std::string_view persons) {
    RecordingFileSystem files;
    options_.System = &files;
    Convert(persons);
    options_.System = &Env::Default();
    return files.placed;
  }
};

TEST_F(RerunTest, UnchangedTreeTouchesNoFile) {
  Convert(kFamily);
  const auto times = Times();
  ASSERT_EQ(times.size(), 5u);
  RecordingFileSystem files;
  options_.System = &files;

  Convert(kFamily);

  EXPECT_EQ(files.created, 0);
  EXPECT_THAT(files.placed, IsEmpty());
  EXPECT_EQ(Times(), times);
  EXPECT_EQ(files_->Written, 0u);
  EXPECT_EQ(files_->Unchanged, 5u);
}

TEST_F(RerunTest, ChangedPersonRewritesItsDocumentThoseThatEmbedItAndTheSummary) {
  Convert(kFamily);
  std::string changed(kFamily);
  changed.replace(changed.find("Анна"), std::string("Анна").size(), "Анна Ивановна");

  EXPECT_THAT(RerunPlacing(changed), ElementsAre("a.xml", "b.xml", "tree.xml"));
  EXPECT_EQ(files_->Written, 3u);
  EXPECT_EQ(files_->Unchanged, 2u);
  EXPECT_THAT(Output("b.xml"), ::testing::HasSubstr("<parent id=\"a\"><n>Анна Ивановна</n>"));
}

TEST_F(RerunTest, ChangedPictureRewritesOnlyThePicture) {
  Convert(kFamily);
  std::string changed(kFamily);
  changed.replace(changed.find("QUJD"), 4, "REVG");

  EXPECT_THAT(RerunPlacing(changed), ElementsAre("p_b.jpg"));
  EXPECT_EQ(OutputBytes("p_b.jpg"), "DEF");
}

// A document the user changed by hand, even to the same size, is written again.
TEST_F(RerunTest, FileChangedByHandIsRewritten) {
  Convert(kFamily);
  std::string edited = OutputBytes("c.xml");
  edited[edited.find("c")] = 'C';
  scratch_.Write("temp/c.xml", edited);

  EXPECT_THAT(RerunPlacing(kFamily), ElementsAre("c.xml"));
  EXPECT_NE(OutputBytes("c.xml"), edited);
}

}  // namespace
}  // namespace tomil::testing

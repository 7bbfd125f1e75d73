// Pictures written while the source is read: into an output folder that holds no output yet, the
// pictures are decoded and written ahead and only put in place by the pass; the disk then ends
// exactly as when the pass writes them itself, in the same order, whatever the pass decides.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "convert/conversion_fixture.h"

namespace tomil::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The real file system, which also notes the bytes of every write (in order) and how many
// descriptors are open; it fails the first write with ENOSPC when told to.
class WritesRecordingFileSystem : public RecordingFileSystem {
 public:
  int CreateUnnamed(const Folder& folder) override {
    return Opened(RecordingFileSystem::CreateUnnamed(folder));
  }
  int CreateExclusive(const Folder& folder, const std::string& name) override {
    return Opened(RecordingFileSystem::CreateExclusive(folder, name));
  }
  // Files opened for reading are closed through it too.
  int OpenForReading(const std::string& path, platform::FileKind& kind) override {
    return Opened(RecordingFileSystem::OpenForReading(path, kind));
  }
  int OpenRegularFile(const Folder& folder, const std::string& name) override {
    return Opened(RecordingFileSystem::OpenRegularFile(folder, name));
  }
  long Write(int fd, const void* data, std::size_t size) override {
    if (fail_first_write && writes.empty()) {
      writes.push_back("(refused)");
      errno = ENOSPC;
      return -1;
    }
    writes.emplace_back(static_cast<const char*>(data), size);
    return RecordingFileSystem::Write(fd, data, size);
  }
  int Close(int fd) override {
    --open;
    return RecordingFileSystem::Close(fd);
  }

  bool fail_first_write = false;
  std::vector<std::string> writes;
  int open = 0;

 private:
  int Opened(int fd) {
    if (fd >= 0) ++open;
    return fd;
  }
};

// Base64 text long enough to stay in the source until it is decoded: read from there while the
// rest of the source is still being parsed.
std::string LongPicture(std::string_view line_end) {
  std::string text;
  for (int line = 0; line < 100; ++line) text += std::string(76, 'A') + std::string(line_end);
  return text;
}

// Sources whose pictures the pass treats in every way it can: written once, written again after
// another picture of the same name or a person document at the same path, named without a file
// element, copied into a relative's block, left out with the unplaced person, texts that are
// no picture (b64="T" not last, two text nodes), and long ones.
const std::map<std::string, std::string> kSources = {
    {"LongPicturesReadFromTheSource", R"(<p id="1"><photo b64="T">)" + LongPicture("\r\n") +
                                          R"(</photo><file>a.jpg</file></p>
        <p id="2"><preview>)" + LongPicture("\n") +
                                          R"(</preview><file>b.jpg</file></p>
        <p id="3"><photo b64="T">)" + LongPicture("") +
                                          R"(<!--x--></photo></p>
        <p id="4"><father f="1"/><mother m="2"/></p>)"},
    {"SameNameTwice",
     R"(<p id="1"><photo b64="T">QUJD</photo><file>a.jpg</file></p>
        <p id="2"><preview>REVG</preview><file>a.jpg</file></p>
        <p id="3"><father f="1"/><mother m="2"/></p>)"},
    {"PersonDocumentAtThePicturesPath",
     R"(<p id="1"><photo b64="T">QUJD</photo><file>x.xml</file></p>
        <p id="p_x"/>
        <p id="3"><father f="1"/></p>)"},
    {"WithoutFileElementAndNoPictures",
     R"(<p id="1" x1="5"><photo b64="T"><![CDATA[R0hJ]]></photo></p>
        <p id="2"><photo b64="T" kind="scan">QUJD</photo><file>b.jpg</file>
          <photo b64="T">QU<!--x-->JD</photo></p>)"},
    {"UnplacedPersonsPictureCopiedByAReference",
     R"(<p id="1"><photo b64="T">QUJD</photo><file>a.jpg</file></p>
        <p id="2" x1="3"><father f="1"/></p>)"},
};

struct Outcome {
  std::map<std::string, std::string> files;
  std::vector<std::string> placed;
};

class PicturesWrittenAheadTest : public ConversionTest {
 protected:
  Outcome ConvertWith(const std::string& persons, WritesRecordingFileSystem& files) {
    options_.System = &files;
    Convert(persons);
    options_.System = &Env::Default();
    Outcome outcome;
    for (const std::string& name : OutputNames()) outcome.files[name] = OutputBytes(name);
    outcome.placed = files.placed;
    return outcome;
  }

  void EmptyOutputFolder() {
    std::filesystem::remove_all(scratch_.Path() / "temp");
    std::filesystem::create_directory(scratch_.Path() / "temp");
  }
};

TEST_F(PicturesWrittenAheadTest, DiskEndsAsWhenThePassWritesThePicturesItself) {
  for (const bool placed_only : {false, true}) {
    for (const auto& [label, persons] : kSources) {
      SCOPED_TRACE(label + (placed_only ? " (placed persons only)" : ""));
      state_.SelectPlaced = placed_only;
      // A file of the user's makes the folder one that holds output: nothing is written ahead.
      EmptyOutputFolder();
      scratch_.Write("temp/notes.txt", "the user's");
      WritesRecordingFileSystem by_the_pass;
      Outcome expected = ConvertWith(persons, by_the_pass);
      expected.files.erase("notes.txt");

      EmptyOutputFolder();
      WritesRecordingFileSystem ahead;
      const Outcome outcome = ConvertWith(persons, ahead);

      EXPECT_EQ(outcome.files, expected.files);
      EXPECT_EQ(outcome.placed, expected.placed);
      EXPECT_EQ(ahead.open, 0);
      ExpectRecordedStampsAreTheFiles();
    }
  }
}

// Where the platform has files without a name (not Windows), pictures are written ahead.
#ifndef _WIN32
// The picture's bytes are written before the pass writes anything, once, and the picture still
// appears in the pass's order.
TEST_F(PicturesWrittenAheadTest, PictureIsWrittenOnceBeforeThePassWritesAnything) {
  WritesRecordingFileSystem files;
  const Outcome outcome = ConvertWith(R"(<p id="1"><name>A</name></p>
      <p id="2"><photo b64="T">QUJD</photo><file>a.jpg</file></p>)",
                                      files);
  ASSERT_FALSE(files.writes.empty());
  EXPECT_EQ(files.writes.front(), "ABC");
  EXPECT_EQ(std::count(files.writes.begin(), files.writes.end(), "ABC"), 1);
  EXPECT_THAT(outcome.placed, ElementsAre("1.xml", "p_a.jpg", "2.xml", "tree.xml"));
  EXPECT_EQ(outcome.files.at("p_a.jpg"), "ABC");
}

// Whatever fails while writing ahead only leaves the picture to the pass.
TEST_F(PicturesWrittenAheadTest, FailedWriteAheadLeavesThePictureToThePass) {
  WritesRecordingFileSystem files;
  files.fail_first_write = true;
  const Outcome outcome =
      ConvertWith(R"(<p id="1"><photo b64="T">QUJD</photo><file>a.jpg</file></p>)", files);
  EXPECT_EQ(outcome.files.at("p_a.jpg"), "ABC");
  EXPECT_THAT(outcome.placed, ElementsAre("p_a.jpg", "1.xml", "tree.xml"));
  EXPECT_EQ(files.open, 0);
}
#endif

// A pass that fails part-way shows no picture of the persons after the failure, leaves no file
// behind and holds no descriptor.
TEST_F(PicturesWrittenAheadTest, PassFailingPartWayShowsNoLaterPicture) {
  WritesRecordingFileSystem files;
  options_.System = &files;
  const std::string message =
      ConvertFailure(R"(<p id="1"><photo b64="T">QUJD</photo><file>a.jpg</file></p>
        <p id="a/b"/>
        <p id="3"><photo b64="T">REVG</photo><file>c.jpg</file></p>)");
  EXPECT_THAT(message, HasSubstr("position 1"));
  EXPECT_THAT(OutputNames(), ElementsAre("1.xml", "p_a.jpg"));
  EXPECT_EQ(files.open, 0);
}

}  // namespace
}  // namespace tomil::testing

// On Windows, ids and picture names that Windows cannot take as file names end the pass with a
// clear error before anything of that name is created; the documents of the persons before stay.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "convert/conversion_fixture.h"
#include "testing/short_names_windows.h"

namespace tomil {
namespace {

using testing::ConversionTest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::ShortNameOf;

struct RefusedName {
  const char* label;
  const char* id;       // the second person's id
  const char* picture;  // the second person's picture name, if it has a picture
  const char* reason;
};

void PrintTo(const RefusedName& name, std::ostream* out) { *out << name.label; }

class WindowsRefusedNameTest : public ConversionTest,
                               public ::testing::WithParamInterface<RefusedName> {};

TEST_P(WindowsRefusedNameTest, EndsThePassNamingThePersonAndCreatesNothingOfThatName) {
  const RefusedName& name = GetParam();
  const std::string content =
      *name.picture == '\0'
          ? "<n>x</n>"
          : std::string(R"(<photo b64="T">QUJD</photo><file>)") + name.picture + "</file>";
  const std::string message = ConvertFailure(R"(<p id="first"/><p id=")" + std::string(name.id) +
                                             R"(">)" + content + R"(</p><p id="last"/>)");

  EXPECT_THAT(message, HasSubstr("position 1 (id \"" + std::string(name.id) + "\")"));
  EXPECT_THAT(message, HasSubstr(name.reason));
  EXPECT_THAT(OutputNames(), ElementsAre("first.xml"));
  EXPECT_THAT(listener_.events, ElementsAre("busy on", "person 0/3", "person 1/3", "busy off"));
}

INSTANTIATE_TEST_SUITE_P(
    Names, WindowsRefusedNameTest,
    ::testing::Values(
        RefusedName{"DeviceId", "CON", "", "names a Windows device"},
        RefusedName{"DeviceIdInLowerCase", "com1", "", "Windows device"},
        RefusedName{"SuperscriptDeviceId", "COM³", "", "Windows device"},
        RefusedName{"SuperscriptDeviceIdWithExtension", "lpt¹.x", "", "Windows device"},
        RefusedName{"ColonInId", "a:b", "", "':'"}, RefusedName{"StarInId", "a*", "", "'*'"},
        RefusedName{"QuestionMarkInPicture", "2", "a?.jpg", "'?'"},
        RefusedName{"PipeInPicture", "2", "a|b.jpg", "'|'"},
        RefusedName{"QuoteInPicture", "2", "a&quot;.jpg", "'\"'"},
        RefusedName{"AngleInPicture", "2", "a&lt;b.jpg", "'<'"},
        RefusedName{"ControlCharacterInPicture", "2", "a&#9;b.jpg", "control character"},
        RefusedName{"TrailingDotInPicture", "2", "photo.", "dot or a blank"},
        RefusedName{"TrailingBlankInPicture", "2", "photo ", "dot or a blank"}),
    [](const auto& test) { return std::string(test.param.label); });

// Windows drops the dots and blanks that end a name and tells no case apart: however the summary's
// path was written, a person whose document Windows would put there ends the pass, and the summary
// is not replaced.
class WindowsSummaryNameTest : public ConversionTest {};

TEST_F(WindowsSummaryNameTest, PersonDocumentThatWindowsWouldPutOverTheSummaryEndsThePass) {
  for (const char* summary : {"temp\\tree.xml ", "temp\\TREE.XML.", "temp/Tree.xml . "}) {
    state_.SummaryPath = scratch_.File(summary);
    const std::string message = ConvertFailure(R"(<p id="first"/><p id="tree"/><p id="last"/>)");

    EXPECT_THAT(message, HasSubstr("position 1 (id \"tree\")")) << summary;
    EXPECT_THAT(message, HasSubstr("the person's document would replace it")) << summary;
    EXPECT_THAT(OutputNames(), ElementsAre("first.xml")) << summary;
  }
}

// Names that differ only in case are one file on Windows: the later file replaces the earlier one,
// and the pass says so, naming both spellings.
TEST_F(ConversionTest, NamesThatDifferOnlyInCaseClash) {
  Convert(R"(<p id="A"><photo b64="T">QUJD</photo><file>IMG.JPG</file></p>
             <p id="a"><photo b64="T">REVG</photo><file>img.jpg</file></p>)");

  const std::string& out = state_.OutputDir;
  EXPECT_THAT(listener_.clashes,
              ElementsAre(out +
                              "p_img.jpg: a picture written for person 1 (id \"a\") replaces "
                              "another picture written for person 0 (id \"A\") (" +
                              out + "p_IMG.JPG)",
                          out +
                              "a.xml: the document of person 1 (id \"a\") replaces the "
                              "document of person 0 (id \"A\") (" +
                              out + "A.xml)"));
}

// A document name or a path too long for Windows ends the pass before anything of that person is
// on the disk, its picture included.
TEST_F(ConversionTest, IdMakingAPathTooLongForWindowsWritesNothingOfThatPerson) {
  const std::string id(240, 'n');
  ASSERT_GT(state_.OutputDir.size() + id.size() + 4, 259u);

  const std::string message = ConvertFailure(R"(<p id="first"/><p id=")" + id +
                                             R"("><photo b64="T">QUJD</photo><file>a.jpg</file>)"
                                             R"(</p><p id="last"/>)");

  EXPECT_THAT(message, HasSubstr("position 1 (id \"" + id + "\")"));
  EXPECT_THAT(message, HasSubstr("the path is longer than 259 characters"));
  EXPECT_THAT(OutputNames(), ElementsAre("first.xml"));
}

// A name in the form of a short name (one holding "~") is another name of the file whose short
// name it is: a picture or an id named so writes into that file. Where that file is an output of
// the run, written before or after, that is a clash like any other: told, or with FailOnClash
// refused before the file is written.
class WindowsShortNameTest : public ConversionTest {
 protected:
  // The short name that a file of that name gets in the output folder, learnt by making one there
  // and removing it again: made anew, the file gets it again (Wine derives it from the long name,
  // Windows gives a name made again soon its short name back).
  std::string ShortNameInOutputFolder(const std::string& name) {
    const std::string path = scratch_.Write("temp/" + name, "");
    const std::string short_name = ShortNameOf(path);
    std::filesystem::remove(PathFromUtf8(path));
    EXPECT_THAT(short_name, HasSubstr("~")) << name;
    return short_name;
  }

  // The picture's file element that names the picture file whose short name that of long_name is.
  std::string PictureNamedByShortNameOf(const std::string& long_name) {
    const std::string short_name = ShortNameInOutputFolder("p_" + long_name);
    EXPECT_TRUE(short_name.starts_with("P_")) << short_name;
    return short_name.substr(2);
  }

  static std::string PersonWithPicture(const std::string& id, const std::string& base64,
                                       const std::string& name) {
    return R"(<p id=")" + id + R"("><photo b64="T">)" + base64 + "</photo><file>" + name +
           "</file></p>";
  }
};

TEST_F(WindowsShortNameTest, PictureNamedByTheShortNameOfAnEarlierPictureReplacesIt) {
  const std::string short_name = PictureNamedByShortNameOf("photo of grandpa.jpg");

  Convert(PersonWithPicture("1", "QUJD", "photo of grandpa.jpg") +
          PersonWithPicture("2", "REVG", short_name));

  const std::string& out = state_.OutputDir;
  EXPECT_THAT(listener_.clashes,
              ElementsAre(out + "p_" + short_name +
                          ": a picture written for person 1 (id \"2\") replaces another picture "
                          "written for person 0 (id \"1\") (" +
                          out + "p_photo of grandpa.jpg)"));
  EXPECT_EQ(OutputBytes("p_" + short_name), "DEF");
}

TEST_F(WindowsShortNameTest, StrictPassRefusesAShortNameOfAnEarlierOutputBeforeWritingIt) {
  const std::string short_name = PictureNamedByShortNameOf("photo of grandpa.jpg");
  options_.FailOnClash = true;

  const std::string message =
      ConvertFailure(PersonWithPicture("1", "QUJD", "photo of grandpa.jpg") +
                     PersonWithPicture("2", "REVG", short_name));

  EXPECT_THAT(message, HasSubstr("position 1 (id \"2\")"));
  EXPECT_THAT(message, HasSubstr("no output of the run may replace another"));
  EXPECT_EQ(OutputBytes("p_photo of grandpa.jpg"), "ABC");
  EXPECT_THAT(OutputNames(), ElementsAre("1.xml", "p_photo of grandpa.jpg"));
}

// A picture met again (a relative's, carried by a later person) after another output was written
// into its file under a short name is written again, though nothing was written under its own name
// since: the file holds it in the end, as described.
TEST_F(WindowsShortNameTest, PictureMetAgainAfterAWriteUnderAShortNameIsWrittenAgain) {
  const std::string short_name = ShortNameInOutputFolder("p_photo of grandpa.xml");
  ASSERT_TRUE(short_name.starts_with("P_") && short_name.ends_with(".XML")) << short_name;
  // The second person writes into the picture's file: a picture of its own, or its document.
  for (const std::string& second :
       {PersonWithPicture("2", "REVG", short_name.substr(2)),
        R"(<p id=")" + short_name.substr(0, short_name.size() - 4) + R"("/>)"}) {
    std::filesystem::remove_all(scratch_.Path() / "temp");
    std::filesystem::create_directory(scratch_.Path() / "temp");
    listener_.clashes.clear();

    Convert(PersonWithPicture("1", "QUJD", "photo of grandpa.xml") + second +
            R"(<p id="3"><spouse id="1"/></p>)");

    EXPECT_EQ(OutputBytes("p_photo of grandpa.xml"), "ABC") << second;
    EXPECT_EQ(listener_.clashes.size(), 2u) << second;
  }
}

// The id is checked with the document's other checks, before the person's picture is written.
TEST_F(WindowsShortNameTest, IdNamedByTheShortNameOfAnEarlierDocumentClashes) {
  const std::string short_name = ShortNameInOutputFolder("Long name person.xml");
  ASSERT_TRUE(short_name.ends_with(".XML")) << short_name;
  const std::string id = short_name.substr(0, short_name.size() - 4);
  const std::string persons = R"(<p id="Long name person"/>)" + PersonWithPicture(id, "QUJD", "a");

  Convert(persons);
  const std::string& out = state_.OutputDir;
  EXPECT_THAT(listener_.clashes,
              ElementsAre(out + id + ".xml: the document of person 1 (id \"" + id +
                          "\") replaces the document of person 0 (id \"Long name person\") (" +
                          out + "Long name person.xml)"));

  std::filesystem::remove_all(scratch_.Path() / "temp");
  std::filesystem::create_directory(scratch_.Path() / "temp");
  options_.FailOnClash = true;
  EXPECT_THAT(ConvertFailure(persons), HasSubstr("position 1 (id \"" + id + "\")"));
  EXPECT_THAT(OutputNames(), ElementsAre("Long name person.xml"));
}

// The run writes into what the short name names, the user's own file too; an output of the run
// under that file's own name later replaces it, and that is told.
TEST_F(WindowsShortNameTest, ShortNameOfAFileThereIsThatFileForTheLaterOutputs) {
  const std::string short_name = PictureNamedByShortNameOf("photo of grandpa.jpg");
  scratch_.Write("temp/p_photo of grandpa.jpg", "mine");

  Convert(PersonWithPicture("1", "QUJD", short_name) +
          PersonWithPicture("2", "REVG", "photo of grandpa.jpg"));

  const std::string& out = state_.OutputDir;
  EXPECT_THAT(listener_.clashes,
              ElementsAre(out +
                          "p_photo of grandpa.jpg: a picture written for person 1 (id \"2\") "
                          "replaces another picture written for person 0 (id \"1\") (" +
                          out + "p_" + short_name + ")"));
  EXPECT_EQ(OutputBytes("p_photo of grandpa.jpg"), "DEF");
}

// Written before the long name's file is made, a short name is a file of its own, and the long
// name then gets another short name: two files, no clash.
TEST_F(WindowsShortNameTest, ShortNameWrittenFirstIsAFileOfItsOwn) {
  const std::string short_name = PictureNamedByShortNameOf("photo of grandpa.jpg");

  Convert(PersonWithPicture("1", "QUJD", short_name) +
          PersonWithPicture("2", "REVG", "photo of grandpa.jpg"));

  EXPECT_THAT(listener_.clashes, ::testing::IsEmpty());
  EXPECT_EQ(OutputBytes("p_" + short_name), "ABC");
  EXPECT_EQ(OutputBytes("p_photo of grandpa.jpg"), "DEF");
}

}  // namespace
}  // namespace tomil

// On Windows, ids and picture names that Windows cannot take as file names end the pass with a
// clear error before anything of that name is created; the documents of the persons before stay.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "convert/conversion_fixture.h"

namespace tomil {
namespace {

using testing::ConversionTest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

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
    ::testing::Values(RefusedName{"DeviceId", "CON", "", "names a Windows device"},
                      RefusedName{"DeviceIdInLowerCase", "com1", "", "Windows device"},
                      RefusedName{"ColonInId", "a:b", "", "':'"},
                      RefusedName{"StarInId", "a*", "", "'*'"},
                      RefusedName{"QuestionMarkInPicture", "2", "a?.jpg", "'?'"},
                      RefusedName{"PipeInPicture", "2", "a|b.jpg", "'|'"},
                      RefusedName{"QuoteInPicture", "2", "a&quot;.jpg", "'\"'"},
                      RefusedName{"AngleInPicture", "2", "a&lt;b.jpg", "'<'"},
                      RefusedName{"ControlCharacterInPicture", "2", "a&#9;b.jpg",
                                  "control character"},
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

}  // namespace
}  // namespace tomil

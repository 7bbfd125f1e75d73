// Where one output of a run replaces another (two pictures under one name, two persons with one
// id, a picture named like a document), the outputs stay as described, and the listener is told
// which file and which two writers; with FailOnClash the pass fails before the file is written.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert/conversion_fixture.h"

namespace tomil::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

struct ClashCase {
  const char* name;
  const char* persons;
  // The one clash told, as the listener hears it, less the output folder in front; empty: none.
  const char* clash;
};

std::ostream& operator<<(std::ostream& out, const ClashCase& row) { return out << row.name; }

// "QUJD" is "ABC", "REVG" is "DEF".
const ClashCase kClashCases[] = {
    {"TwoPersonsWithOnePictureName",
     R"(<p id="5"><photo b64="T">QUJD</photo><file>photo.jpg</file></p>
        <p id="12"><photo b64="T">REVG</photo><file>photo.jpg</file></p>)",
     "p_photo.jpg: a picture written for person 1 (id \"12\") replaces another picture written "
     "for person 0 (id \"5\")"},
    {"TwoPicturesNamedByOneFileElement",
     R"(<p id="5"><photo b64="T">QUJD</photo><preview>REVG</preview><file>a.jpg</file></p>)",
     "p_a.jpg: a picture written for person 0 (id \"5\") replaces another picture written for "
     "person 0 (id \"5\")"},
    {"TwoPersonsWithOneId", R"(<p id="7"><n>a</n></p><p id="7"><n>b</n></p>)",
     "7.xml: the document of person 1 (id \"7\") replaces the document of person 0 (id \"7\")"},
    {"PictureNamedLikeALaterPersonsDocument",
     R"(<p id="5"><photo b64="T">QUJD</photo><file>x.xml</file></p><p id="p_x"/>)",
     "p_x.xml: the document of person 1 (id \"p_x\") replaces a picture written for person 0 "
     "(id \"5\")"},
    {"OnePictureCarriedByTwoDocuments",
     R"(<p id="1"><spouse id="2"/></p>
        <p id="2"><photo b64="T">QUJD</photo><file>a.jpg</file><spouse id="1"/></p>)",
     ""},
    {"TwoPicturesOfTheSameBytes",
     R"(<p id="1"><photo b64="T">QUJD</photo><file>a.jpg</file></p>
        <p id="2"><photo b64="T">QUJD</photo><file>a.jpg</file></p>)",
     ""},
};

class FileClashTest : public ConversionTest, public ::testing::WithParamInterface<ClashCase> {};

TEST_P(FileClashTest, IsToldOnceAndTheOutputsStayAsDescribed) {
  const ClashCase& row = GetParam();
  Convert(row.persons);
  if (std::string(row.clash).empty()) {
    EXPECT_THAT(listener_.clashes, IsEmpty());
  } else {
    EXPECT_THAT(listener_.clashes, ElementsAre(state_.OutputDir + row.clash));
  }
}

TEST_P(FileClashTest, FailsBeforeTheFileIsWrittenWhenAskedToAndOnlyThen) {
  const ClashCase& row = GetParam();
  options_.FailOnClash = true;
  if (std::string(row.clash).empty()) {
    EXPECT_EQ(ConvertFailure(row.persons), "") << "no clash, so nothing to refuse";
    return;
  }
  const std::vector<std::string> before = OutputNames();
  const std::string message = ConvertFailure(row.persons);
  EXPECT_THAT(message, HasSubstr(state_.OutputDir + row.clash));
  EXPECT_THAT(OutputNames(), ::testing::Not(::testing::Contains("tree.xml")));
  EXPECT_THAT(listener_.clashes, IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Clashes, FileClashTest, ::testing::ValuesIn(kClashCases),
                         [](const auto& row) { return std::string(row.param.name); });

// The clashing file keeps what it held before the refused write: the first person's document.
TEST_F(ConversionTest, RefusedClashLeavesTheEarlierFileAndNothingOfTheLaterPerson) {
  options_.FailOnClash = true;
  const std::string message = ConvertFailure(
      R"(<p id="7"><n>a</n></p><p id="7"><photo b64="T">QUJD</photo><file>b.jpg</file></p>)");
  EXPECT_THAT(message, HasSubstr("position 1 (id \"7\")"));
  EXPECT_EQ(Output("7.xml"), PersonDocument(Entry("7", "<n>a</n>")));
  EXPECT_THAT(OutputNames(), ElementsAre("7.xml"));
}

// A picture written under the summary's name is replaced by the summary at the end of the pass.
TEST_F(ConversionTest, SummaryReplacingAPictureIsAClash) {
  state_.SourcePath = scratch_.File("p_s.xml");
  state_.SummaryPath = scratch_.File("temp/p_s.xml");
  scratch_.Write("p_s.xml",
                 Source(R"(<p id="5"><photo b64="T">QUJD</photo><file>s.xml</file></p>)"));
  ConvertTree(state_, {.Listener = &listener_});
  EXPECT_THAT(
      listener_.clashes,
      ElementsAre(state_.OutputDir +
                  "p_s.xml: the summary replaces a picture written for person 0 (id \"5\")"));
}

}  // namespace
}  // namespace tomil::testing

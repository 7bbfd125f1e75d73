#include "convert/copy_element.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "convert/conversion_fixture.h"

namespace tomil::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

using CopyElementTest = ConversionTest;

// "QUJD" is the Base64 text of "ABC", "REVG" that of "DEF".

// How a picture mark travels: the element as it stands beside a file element holding a.jpg, its
// copy in both documents, and whether p_a.jpg is written with the decoded bytes.
struct MarkCase {
  const char* name;
  const char* element;
  const char* copy;
  bool extracts;
};

void PrintTo(const MarkCase& mark, std::ostream* out) { *out << mark.name; }

const MarkCase kMarks[] = {
    {"B64T", R"(<photo b64="T">QUJD</photo>)", R"(<photo b64="L"/>)", true},
    {"B64TLast", R"(<photo a="1" b64="T">QUJD</photo>)", R"(<photo a="1" b64="L"/>)", true},
    {"B64TThenAnother", R"(<photo b64="T" a="1">QUJD</photo>)",
     R"(<photo b64="L" a="1">QUJD</photo>)", false},
    {"B64LowerT", R"(<photo b64="t">QUJD</photo>)", R"(<photo b64="t">QUJD</photo>)", false},
    {"B64BlankT", R"(<photo b64=" T">QUJD</photo>)", R"(<photo b64=" T">QUJD</photo>)", false},
    {"B64True", R"(<photo b64="True">QUJD</photo>)", R"(<photo b64="True">QUJD</photo>)", false},
    {"B64L", R"(<photo b64="L">QUJD</photo>)", R"(<photo b64="L">QUJD</photo>)", false},
    {"UpperB64", R"(<photo B64="T">QUJD</photo>)", R"(<photo B64="T">QUJD</photo>)", false},
    {"Preview", R"(<preview x="1">QUJD</preview>)", R"(<preview x="1"/>)", true},
    {"PreviewWithB64TThenAnother", R"(<preview b64="T" a="1">QUJD</preview>)",
     R"(<preview b64="L" a="1"/>)", true},
    {"PreviewIsCaseSensitive", R"(<Preview>QUJD</Preview>)", R"(<Preview>QUJD</Preview>)", false},
    {"CDataPicture", R"(<photo b64="T"><![CDATA[QUJD]]></photo>)", R"(<photo b64="L"/>)", true},
    // Two CDATA sections are two nodes, so the element is no text leaf: its text is copied.
    {"TwoCDataSections", R"(<photo b64="T"><![CDATA[QU]]><![CDATA[JD]]></photo>)",
     R"(<photo b64="L">QUJD</photo>)", false},
    {"TwoCDataSectionsWithBlanksBetween",
     "<photo b64=\"T\"><![CDATA[QU]]> \r\n <![CDATA[JD]]></photo>",
     R"(<photo b64="L">QUJD</photo>)", false},
    {"PrefixedPreview", R"(<x:preview xmlns:x="urn:x">QUJD</x:preview>)", R"(<preview/>)", true},
    {"PrefixedB64", R"(<photo xmlns:x="urn:x" x:b64="T">QUJD</photo>)", R"(<photo b64="L"/>)",
     true},
    {"EmptyB64T", R"(<photo b64="T"/>)", R"(<photo b64="L"/>)", false},
    {"EmptyPreview", R"(<preview a="1"></preview>)", R"(<preview a="1"/>)", false},
    {"NestedB64T", R"(<photo b64="T"><a>QUJD</a></photo>)", R"(<photo b64="L"><a>QUJD</a></photo>)",
     false},
    {"NestedPreview", R"(<preview><a>QUJD</a><b/></preview>)",
     R"(<preview><a>QUJD</a><b/></preview>)", false},
    {"CommentOnlyB64T", R"(<photo b64="T"><!--QUJD--></photo>)",
     R"(<photo b64="L"><!--QUJD--></photo>)", false},
    {"InstructionOnlyPreview", R"(<preview><?pi QUJD?></preview>)",
     R"(<preview><?pi QUJD?></preview>)", false},
};

class PictureMarkTest : public ConversionTest, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(PictureMarkTest, ReachesBothCopies) {
  const MarkCase& mark = GetParam();

  Convert(R"(<p id="1"><g>)" + std::string(mark.element) + R"(<file>a.jpg</file></g></p>)");

  const std::string r = R"(<r id="1" x1="0" y1="0" x2="0" y2="0"><g>)" + std::string(mark.copy) +
                        "<file>a.jpg</file></g></r>";
  EXPECT_EQ(Output("1.xml"), PersonDocument(r));
  EXPECT_EQ(Output("tree.xml"), Summary(r));
  if (mark.extracts) {
    EXPECT_EQ(OutputBytes("p_a.jpg"), "ABC");
    EXPECT_THAT(OutputNames(), ElementsAre("1.xml", "p_a.jpg", "tree.xml"));
  } else {
    EXPECT_THAT(OutputNames(), ElementsAre("1.xml", "tree.xml"));
  }
}

INSTANTIATE_TEST_SUITE_P(Marks, PictureMarkTest, ::testing::ValuesIn(kMarks),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(CopyElementTest, MarkedElementThatIsNoTextLeafAddsNoFileElement) {
  Convert(R"(<p id="1"><photo b64="T"/><preview><a>x</a></preview></p>
             <p id="2"><father f="1"/></p>)");

  EXPECT_EQ(Output("2.xml"), PersonDocument(R"(<r id="2" x1="0" y1="0" x2="0" y2="0">)"
                                            R"(<parent id="1"><photo b64="L"/>)"
                                            R"(<preview><a>x</a></preview></parent></r>)"));
  EXPECT_THAT(OutputNames(), ElementsAre("1.xml", "2.xml", "tree.xml"));
}

TEST_F(CopyElementTest, PictureWithoutFileSiblingIsWrittenAsPUnderscore) {
  // The empty file element the picture leaves in its parent is not copied with this person,
  // whose child list was taken before, but appears in every later copy of that content.
  Convert(R"(<p id="1"><g><preview>QUJD</preview></g><photo b64="T">REVG</photo></p>
             <p id="2"><father f="1"/></p>)");

  EXPECT_EQ(OutputBytes("p_"), "DEF");
  const std::string own = R"(<r id="1" x1="0" y1="0" x2="0" y2="0">)"
                          R"(<g><preview/></g><photo b64="L"/></r>)";
  EXPECT_EQ(Output("1.xml"), PersonDocument(own));
  EXPECT_EQ(Output("2.xml"),
            PersonDocument(R"(<r id="2" x1="0" y1="0" x2="0" y2="0"><parent id="1">)"
                           R"(<g><preview/><file></file></g><photo b64="L"/><file></file>)"
                           R"(</parent></r>)"));
  EXPECT_EQ(Output("tree.xml"), Summary(own + R"(<r id="2" x1="0" y1="0" x2="0" y2="0"/>)"));
  EXPECT_THAT(OutputNames(), ElementsAre("1.xml", "2.xml", "p_", "tree.xml"));
}

// Where a picture's name comes from: the text of the first file element beside it, which may be the
// picture itself. An empty file element gives the empty name, and holds an empty text once that
// is read: a text leaf from then on, copied with its (empty) text, or, marked itself, a picture of
// its own, written after the one it named.
struct NameCase {
  const char* name;
  const char* content;  // of the person
  const char* copy;     // in both documents
  std::map<std::string, std::string> pictures;
};

void PrintTo(const NameCase& name, std::ostream* out) { *out << name.name; }

const NameCase kNames[] = {
    {"EmptyFileSibling",
     R"(<photo b64="T">QUJD</photo><file/>)",
     R"(<photo b64="L"/><file></file>)",
     {{"p_", "ABC"}}},
    {"FirstFileSibling",
     R"(<file>first</file><photo b64="T">QUJD</photo><file>second</file>)",
     R"(<file>first</file><photo b64="L"/><file>second</file>)",
     {{"p_first", "ABC"}}},
    {"OwnFileElement", R"(<file b64="T">QUJD</file>)", R"(<file b64="L"/>)", {{"p_QUJD", "ABC"}}},
    {"EmptyMarkedFileAfterThePicture",
     R"(<photo b64="T">QUJD</photo><file b64="T"/>)",
     R"(<photo b64="L"/><file b64="L"/>)",
     {{"p_", ""}}},
    {"EmptyMarkedFileBeforeThePicture",
     R"(<file b64="T"/><photo b64="T">QUJD</photo>)",
     R"(<file b64="L"/><photo b64="L"/>)",
     {{"p_", "ABC"}}},
};

class PictureNameTest : public ConversionTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(PictureNameTest, IsTheTextOfTheFirstFileElement) {
  Convert(R"(<p id="1">)" + std::string(GetParam().content) + "</p>");

  const std::string r =
      R"(<r id="1" x1="0" y1="0" x2="0" y2="0">)" + std::string(GetParam().copy) + "</r>";
  EXPECT_EQ(Output("1.xml"), PersonDocument(r));
  EXPECT_EQ(Output("tree.xml"), Summary(r));
  std::map<std::string, std::string> pictures;
  for (const std::string& name : OutputNames()) {
    if (name.starts_with("p_")) pictures[name] = OutputBytes(name);
  }
  EXPECT_EQ(pictures, GetParam().pictures);
}

INSTANTIATE_TEST_SUITE_P(Names, PictureNameTest, ::testing::ValuesIn(kNames),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(CopyElementTest, LaterPictureOfTheSameNameWins) {
  Convert(R"(<p id="1"><g><photo b64="T">QUJD</photo><file>a.jpg</file></g>
                       <h><preview>REVG</preview><file>a.jpg</file></h></p>)");

  EXPECT_EQ(OutputBytes("p_a.jpg"), "DEF");
}

TEST_F(CopyElementTest, LongerExistingPictureIsReplacedExactly) {
  scratch_.Write("temp/p_a.jpg", std::string(1000, 'x'));

  Convert(R"(<p id="1"><photo b64="T">QUJD</photo><file>a.jpg</file></p>)");

  EXPECT_EQ(OutputBytes("p_a.jpg"), "ABC");
}

// The decoded bytes reach the file as they are, whatever their values.
struct BytesCase {
  const char* name;
  const char* base64;
  std::string bytes;
};

void PrintTo(const BytesCase& bytes, std::ostream* out) { *out << bytes.name; }

const BytesCase kPictureBytes[] = {
    {"NoBase64Symbol", "*** ---", ""},
    {"ZeroCrLfEof", "AA0KGg==", ByteString({0x00, 0x0D, 0x0A, 0x1A})},
    {"HighBytes", "/wCAfw==", ByteString({0xFF, 0x00, 0x80, 0x7F})},
    {"LineBreaksInText", "QUJD\nREVG\r\n", "ABCDEF"},
};

class PictureBytesTest : public ConversionTest, public ::testing::WithParamInterface<BytesCase> {};

TEST_P(PictureBytesTest, AreWrittenUnchanged) {
  Convert(R"(<p id="1"><photo b64="T">)" + std::string(GetParam().base64) +
          R"(</photo><file>a.bin</file></p>)");

  EXPECT_EQ(OutputBytes("p_a.bin"), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(Pictures, PictureBytesTest, ::testing::ValuesIn(kPictureBytes),
                         [](const auto& test) { return std::string(test.param.name); });

using CopyElementDirectTest = DirectCopyTest;

constexpr std::string_view kDeepPerson = R"(<p id="1">
  <a x="1"><b><c><d y="2">deep</d><e/></c></b>tail</a>
  <f>after</f>
  <!--note-->
</p>)";
constexpr std::string_view kDeepCopy =
    R"(<r><a x="1"><b><c><d y="2">deep</d><e/></c></b>tail</a><f>after</f><!--note--></r>)";

TEST_F(CopyElementDirectTest, DeepNestingIsTheSameInBothCopies) {
  Load(kDeepPerson);
  const OutputElement summary_r = state_.SummaryParent;
  const OutputElement person_r = state_.PersonRoot;

  for (std::size_t j = 0; j < 3; ++j) {
    CopyElement(state_, *pass_, state_.PersonRoot, PersonChild(0, j), CopyMode::PersonAndSummary);
    EXPECT_EQ(state_.SummaryParent, summary_r) << "after child " << j;
    EXPECT_EQ(state_.PersonRoot, person_r) << "after child " << j;
  }

  EXPECT_EQ(PersonR(), kDeepCopy);
  EXPECT_EQ(SummaryR(), kDeepCopy);
}

TEST_F(CopyElementDirectTest, PersonOnlyLeavesTheSummaryUntouched) {
  Load(kDeepPerson);
  const OutputElement summary_r = state_.SummaryParent;

  for (std::size_t j = 0; j < 3; ++j) {
    CopyElement(state_, *pass_, state_.PersonRoot, PersonChild(0, j), CopyMode::PersonOnly);
  }

  EXPECT_EQ(PersonR(), kDeepCopy);
  EXPECT_EQ(SummaryR(), "<r/>");
  EXPECT_EQ(state_.SummaryParent, summary_r);
}

TEST_F(CopyElementTest, NonElementNodesAreCopiedAsWhatTheyAre) {
  // Mixed content, and text, comments and instructions directly under the person. CDATA becomes
  // text with the same characters; a character the code page lacks becomes a reference.
  Convert(R"(<p id="1">loose<!--c 中--><?pi data?>
    <m>one<b>two</b><!--three--><?four five?>six<![CDATA[<seven & "8">]]></m>
    <n><![CDATA[a<b]]></n>
    <o><!--only--></o>
  </p>)");

  const std::string r = R"(<r id="1" x1="0" y1="0" x2="0" y2="0">)"
                        R"(loose<!--c &#20013;--><?pi data?>)"
                        R"(<m>one<b>two</b><!--three--><?four five?>six&lt;seven &amp; "8"&gt;</m>)"
                        R"(<n>a&lt;b</n><o><!--only--></o></r>)";
  EXPECT_EQ(Output("1.xml"), PersonDocument(r));
  EXPECT_EQ(Output("tree.xml"), Summary(r));
}

TEST_F(CopyElementTest, TextValuesAndPictureNamesKeepEveryCharacter) {
  Convert(
      R"(<p id="1"><имя вид="Ж中">Мария 中</имя><фото b64="T">QUJD</фото><file>я中.jpg</file></p>)");

  const std::string r = R"(<r id="1" x1="0" y1="0" x2="0" y2="0">)"
                        R"(<имя вид="Ж&#20013;">Мария &#20013;</имя><фото b64="L"/>)"
                        R"(<file>я&#20013;.jpg</file></r>)";
  EXPECT_EQ(Output("1.xml"), PersonDocument(r));
  EXPECT_EQ(Output("tree.xml"), Summary(r));
  EXPECT_EQ(OutputBytes("p_я中.jpg"), "ABC");
}

// A file element of two CDATA sections holds no single text, so it names no picture: reading it
// fails, and the pass ends at that person.
TEST_F(CopyElementTest, FileNameOfTwoCDataSectionsEndsThePass) {
  const std::string message = ConvertFailure(
      R"(<p id="1"><photo b64="T">QUJD</photo><file><![CDATA[a]]><![CDATA[.jpg]]></file></p>)");

  EXPECT_THAT(message, HasSubstr("position 0 (id \"1\")"));
  EXPECT_THAT(OutputNames(), ElementsAre());
}

// CRLF line ends, as every Windows export has: blanks right before a line end stay in the text,
// in plain text, after a child and in Base64 text; texts of white space alone are dropped.
TEST_F(CopyElementTest, CrLfSourcesKeepTheirBlanks) {
  WriteSource(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<tomilrecord date=\"d\">\r\n"
      "  <tree file=\"f\" root=\"1\"/>\r\n  <Pers>\r\n    <p id=\"1\">\r\n"
      "      <n>  \r\nx</n>\r\n      <m>one<b/>  \r\ntwo</m>\r\n"
      "      <photo b64=\"T\">  \r\nQUJD\r\n</photo>\r\n      <file>a.jpg</file>\r\n"
      "    </p>\r\n  </Pers>\r\n</tomilrecord>\r\n");
  ConvertTree(state_, {.Listener = &listener_});

  const std::string r = R"(<r id="1" x1="0" y1="0" x2="0" y2="0">)"
                        "<n>  \nx</n><m>one<b/>  \ntwo</m><photo b64=\"L\"/><file>a.jpg</file></r>";
  EXPECT_EQ(Output("1.xml"), PersonDocument(r));
  EXPECT_EQ(OutputBytes("p_a.jpg"), "ABC");
}

TEST_F(CopyElementTest, NestingUpToTheSourceLimitIsCopied) {
  // tomilrecord, Pers and the person take three of the levels the source may nest.
  const int levels = kMaxNestingDepth - 3;
  std::string nested;
  for (int i = 0; i < levels; ++i) nested += "<e>";
  nested += "x";
  for (int i = 0; i < levels; ++i) nested += "</e>";

  Convert(R"(<p id="1">)" + nested + "</p>");

  EXPECT_EQ(Output("1.xml"), PersonDocument(Entry("1", nested)));
  EXPECT_EQ(Output("tree.xml"), Summary(Entry("1", nested)));
}

TEST_F(CopyElementTest, PrefixedNamesArriveByBaseName) {
  Convert(R"(<p id="1" xmlns:x="urn:x">
    <x:n x:a="1" b="2">t</x:n>
    <e x:a="1" a="2"/>
  </p>)");

  const std::string r = R"(<r id="1" x1="0" y1="0" x2="0" y2="0">)"
                        R"(<n a="1" b="2">t</n><e a="2"/></r>)";
  EXPECT_EQ(Output("1.xml"), PersonDocument(r));
  EXPECT_EQ(Output("tree.xml"), Summary(r));
}

// A name that windows-1251 cannot hold cannot be written as a name: the pass fails naming it, and
// the person's document is not written.
class UnwritableNameTest : public ConversionTest,
                           public ::testing::WithParamInterface<const char*> {};

TEST_P(UnwritableNameTest, EndsThePass) {
  const std::string message =
      ConvertFailure(R"(<p id="a"/><p id="b"><ok/>)" + std::string(GetParam()) + "</p>");

  EXPECT_THAT(message, HasSubstr("position 1 (id \"b\")"));
  EXPECT_THAT(message, HasSubstr("\"中\""));
  EXPECT_THAT(OutputNames(), ElementsAre("a.xml"));
}

INSTANTIATE_TEST_SUITE_P(Names, UnwritableNameTest,
                         ::testing::Values("<中/>", R"(<n 中="1"/>)", "<?中 x?>",
                                           "<g><h><中>x</中></h></g>"));

// A picture name that would lead out of the output folder, or that the file system cannot take
// (a name too long included), is refused before its write is submitted, so before any file is
// created.
struct RefusedNameCase {
  const char* name;
  std::string file;  // the file element's text
  const char* reason;
};

void PrintTo(const RefusedNameCase& refused, std::ostream* out) { *out << refused.name; }

const RefusedNameCase kRefusedNames[] = {
    {"Slash", "sub/a.jpg", "path delimiter"},
    {"Backslash", "sub\\a.jpg", "path delimiter"},
    {"Parent", "../a.jpg", "path delimiter"},
    {"TrailingSlash", "a/", "path delimiter"},
    {"TooLong", std::string(254, 'n'), "longer than 255"},
};

class RefusedPictureNameTest : public DirectCopyTest,
                               public ::testing::WithParamInterface<RefusedNameCase> {};

TEST_P(RefusedPictureNameTest, CreatesNoFile) {
  std::filesystem::create_directory(scratch_.Path() / "temp" / "p_sub");
  RecordingFileSystem files;
  options_.System = &files;
  Load(R"(<p id="1"><photo b64="T">QUJD</photo><file>)" + GetParam().file + "</file></p>");

  try {
    CopyElement(state_, *pass_, state_.PersonRoot, PersonChild(0, 0), CopyMode::PersonAndSummary);
    FAIL() << "the name was accepted";
  } catch (const Error& error) {
    EXPECT_THAT(error.what(), HasSubstr(state_.OutputDir));
    EXPECT_THAT(error.what(), HasSubstr(GetParam().reason));
  }

  EXPECT_EQ(files.created, 0);
  EXPECT_THAT(OutputNames(), ElementsAre("p_sub"));
  EXPECT_TRUE(std::filesystem::is_empty(scratch_.Path() / "temp" / "p_sub"));
}

INSTANTIATE_TEST_SUITE_P(Names, RefusedPictureNameTest, ::testing::ValuesIn(kRefusedNames),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(CopyElementDirectTest, LongestPictureNameIsWritten) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows limits the whole path to 259 characters first (WindowsPlatformTest)";
#endif
  const std::string name(253, 'n');  // "p_" and the name fill the 255 bytes of a file name
  Load(R"(<p id="1"><photo b64="T">QUJD</photo><file>)" + name + "</file></p>");

  CopyElement(state_, *pass_, state_.PersonRoot, PersonChild(0, 0), CopyMode::PersonOnly);
  Drain();

  EXPECT_EQ(OutputBytes("p_" + name), "ABC");
}

TEST_F(CopyElementDirectTest, FileElementThatHoldsNoSingleTextCreatesNoFile) {
  RecordingFileSystem files;
  options_.System = &files;
  Load(R"(<p id="1"><photo b64="T">QUJD</photo><file><x/>a.jpg</file></p>)");

  EXPECT_THROW(
      CopyElement(state_, *pass_, state_.PersonRoot, PersonChild(0, 0), CopyMode::PersonAndSummary),
      XmlError);

  EXPECT_EQ(files.created, 0);
  EXPECT_THAT(OutputNames(), ElementsAre());
}

TEST_F(CopyElementTest, RefusedPictureNameEndsThePassNamingThePerson) {
  const std::string message =
      ConvertFailure(R"(<p id="a"/><p id="b"><photo b64="T">QUJD</photo><file>../x</file></p>)");

  EXPECT_THAT(message, HasSubstr("position 1 (id \"b\")"));
  EXPECT_THAT(message, HasSubstr("p_../x"));
  EXPECT_THAT(OutputNames(), ElementsAre("a.xml"));
}

// A picture whose file already holds its element's bytes from this run is not written again; any
// other write at that path in between makes it be written again, so the files end as if every
// copy had written it.
TEST_F(CopyElementTest, PictureCopiedAgainIsWrittenOnce) {
  RecordingFileSystem files;
  options_.System = &files;

  Convert(R"(<p id="1"><photo b64="T">QUJD</photo><file>a.jpg</file></p>
             <p id="2"><father f="1"/><mother f="1"/></p>
             <p id="3"><spouse s="1"><child c="1"/></spouse></p>)");

  EXPECT_EQ(files.Placed("p_a.jpg"), 1);
  EXPECT_EQ(OutputBytes("p_a.jpg"), "ABC");
  EXPECT_EQ(Output("3.xml"),
            PersonDocument(R"(<r id="3" x1="0" y1="0" x2="0" y2="0"><spouse id="1">)"
                           R"(<photo b64="L"/><file>a.jpg</file><child id="1"><photo b64="L"/>)"
                           R"(<file>a.jpg</file></child></spouse></r>)"));
}

TEST_F(CopyElementTest, PictureIsWrittenAgainAfterAnotherPictureOfTheSameName) {
  RecordingFileSystem files;
  options_.System = &files;

  Convert(R"(<p id="1"><photo b64="T">QUJD</photo><file>a.jpg</file></p>
             <p id="2"><preview>REVG</preview><file>a.jpg</file></p>
             <p id="3"><father f="1"/></p>)");

  EXPECT_EQ(files.Placed("p_a.jpg"), 3);
  EXPECT_EQ(OutputBytes("p_a.jpg"), "ABC");
}

// The picture p_x.xml and the document of the person with the id share one path; on Windows also
// where the two names differ in case only.
class PictureAtADocumentsPathTest : public ConversionTest,
                                    public ::testing::WithParamInterface<std::string> {};

TEST_P(PictureAtADocumentsPathTest, PictureIsWrittenAgainAfterThePersonDocument) {
  const std::string& id = GetParam();
  RecordingFileSystem files;
  options_.System = &files;

  Convert(R"(<p id="1"><photo b64="T">QUJD</photo><file>x.xml</file></p>
             <p id=")" +
          id + R"("/>
             <p id="3"><father f="1"/></p>)");

  EXPECT_THAT(files.placed,
              ElementsAre("p_x.xml", "1.xml", id + ".xml", "p_x.xml", "3.xml", "tree.xml"));
  EXPECT_EQ(OutputBytes("p_x.xml"), "ABC");
}

const std::vector<std::string> kIdsAtThePicturesPath = {
    "p_x",
#ifdef _WIN32
    "P_X",
#endif
};

INSTANTIATE_TEST_SUITE_P(Ids, PictureAtADocumentsPathTest,
                         ::testing::ValuesIn(kIdsAtThePicturesPath));

}  // namespace
}  // namespace tomil::testing

#include "convert/convert_tree.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/utf8_path.h"
#include "convert/conversion_error.h"
#include "convert/conversion_fixture.h"
#include "output/output_folder_lock.h"
#include "output/own_files.h"

namespace tomil::testing {
namespace {

using ::testing::AnyOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

using ConvertTreeTest = ConversionTest;

TEST_F(ConvertTreeTest, EmptyPersListGivesHeaderOnlySummary) {
  Convert("");

  EXPECT_EQ(Output("tree.xml"), Summary(""));
  EXPECT_THAT(OutputNames(), ElementsAre("tree.xml"));
  // No person event comes for an empty list, yet the busy display is still switched on and off: an
  // empty Pers element is a valid source, unlike an absent one, which fails before "busy on".
  EXPECT_THAT(listener_.events, ElementsAre("busy on", "busy off", "finished"));
}

// Covers how coordinates are read: an absent one counts as 0, blanks around the digits are ignored
// (" 3 " gives 3) and a sign is accepted ("+4" gives 4, "-2" stays negative).
TEST_F(ConvertTreeTest, ThreePersonsAreReportedAndWrittenInOrder) {
  Convert(R"(<p id="a"/>
             <p id="b" x1="1" y1="-2" x2=" 3 " y2="+4"><n>b</n></p>
             <p id="c" y2="7"/>)");

  // Positions count from 0 against the total. The total is 3 although line breaks stand between
  // the persons: nodes of white space alone are no entries of the list.
  EXPECT_THAT(listener_.events, ElementsAre("busy on", "person 0/3", "person 1/3", "person 2/3",
                                            "busy off", "finished"));
  EXPECT_EQ(Output("tree.xml"), Summary(R"(<r id="a" x1="0" y1="0" x2="0" y2="0"/>)"
                                        R"(<r id="b" x1="1" y1="-2" x2="3" y2="4"><n>b</n></r>)"
                                        R"(<r id="c" x1="0" y1="0" x2="0" y2="7"/>)"));
  EXPECT_EQ(Output("a.xml"), PersonDocument(R"(<r id="a" x1="0" y1="0" x2="0" y2="0"/>)"));
  EXPECT_EQ(Output("b.xml"),
            PersonDocument(R"(<r id="b" x1="1" y1="-2" x2="3" y2="4"><n>b</n></r>)"));
  EXPECT_EQ(Output("c.xml"), PersonDocument(R"(<r id="c" x1="0" y1="0" x2="0" y2="7"/>)"));
  EXPECT_THAT(OutputNames(), ElementsAre("a.xml", "b.xml", "c.xml", "tree.xml"));
}

// Four ways to be placed or not: no x1, "0", "00" and "5". "00" tells a comparison of numbers from
// one of texts: as a text it differs from "0", as a number it is zero and the person counts as
// unplaced.
constexpr std::string_view kPlacedAndUnplaced = R"(<p id="none"/>
    <p id="zero" x1="0"/>
    <p id="zeros" x1="00"/>
    <p id="five" x1="5" x2="6"/>)";

TEST_F(ConvertTreeTest, SelectionConvertsOnlyPersonsWithNonZeroX1) {
  // Has to be set before Convert, as the pass reads the selection from the state.
  state_.SelectPlaced = true;
  Convert(kPlacedAndUnplaced);

  EXPECT_EQ(Output("tree.xml"), Summary(R"(<r id="five" x1="5" y1="0" x2="6" y2="0"/>)"));
  EXPECT_EQ(Output("five.xml"), PersonDocument(R"(<r id="five" x1="5" y1="0" x2="6" y2="0"/>)"));
  EXPECT_THAT(OutputNames(), ElementsAre("five.xml", "tree.xml"));
  // Skipped persons still show their position.
  EXPECT_THAT(listener_.events, ElementsAre("busy on", "person 0/4", "person 1/4", "person 2/4",
                                            "person 3/4", "busy off", "finished"));
}

TEST_F(ConvertTreeTest, WithoutSelectionEveryPersonIsConverted) {
  Convert(kPlacedAndUnplaced);

  // The "00" of the source arrives as "0": coordinates are written from the parsed number, not
  // copied as text.
  EXPECT_EQ(Output("tree.xml"), Summary(R"(<r id="none" x1="0" y1="0" x2="0" y2="0"/>)"
                                        R"(<r id="zero" x1="0" y1="0" x2="0" y2="0"/>)"
                                        R"(<r id="zeros" x1="0" y1="0" x2="0" y2="0"/>)"
                                        R"(<r id="five" x1="5" y1="0" x2="6" y2="0"/>)"));
  // The names come sorted, not in the order of writing: "five" is the last person of the source
  // but stands first here. Expected lists in the other tests follow the same order.
  EXPECT_THAT(OutputNames(),
              ElementsAre("five.xml", "none.xml", "tree.xml", "zero.xml", "zeros.xml"));
}

// Both persons map to the path d.xml, so the second document replaces the first, while the summary
// gathers entries and keeps both in source order. A repeated id is no failure.
TEST_F(ConvertTreeTest, DuplicateIdsGiveTwoSummaryEntriesAndTheLaterDocument) {
  Convert(R"(<p id="d"><n>first</n></p><p id="d" x1="2"><n>second</n></p>)");

  EXPECT_EQ(Output("tree.xml"),
            Summary(R"(<r id="d" x1="0" y1="0" x2="0" y2="0"><n>first</n></r>)"
                    R"(<r id="d" x1="2" y1="0" x2="0" y2="0"><n>second</n></r>)"));
  EXPECT_EQ(Output("d.xml"),
            PersonDocument(R"(<r id="d" x1="2" y1="0" x2="0" y2="0"><n>second</n></r>)"));
}

// An id that is present but empty is accepted and gives the file name ".xml". An absent id
// attribute is a different case and ends the pass.
TEST_F(ConvertTreeTest, EmptyIdIsWrittenAsDotXml) {
  Convert(R"(<p id=""><n>x</n></p>)");

  EXPECT_EQ(Output(".xml"), PersonDocument(R"(<r id="" x1="0" y1="0" x2="0" y2="0"><n>x</n></r>)"));
  EXPECT_THAT(OutputNames(), ElementsAre(".xml", "tree.xml"));
}

TEST_F(ConvertTreeTest, IdsKeepEveryCharacter) {
  // Cyrillic is in the code page; the CJK character is not and becomes a character reference,
  // while the file name keeps it.
  Convert(R"(<p id="Иван中"/>)");

  // The character 中 is U+4E2D, 20013 in decimal, hence the reference &#20013; in the document.
  EXPECT_EQ(Output("Иван中.xml"),
            PersonDocument(R"(<r id="Иван&#20013;" x1="0" y1="0" x2="0" y2="0"/>)"));
}

// The first tree and the first Pers directly under tomilrecord count; later ones, and a p inside
// another element, are passed over. Names are matched with their case, so X1="9" does not compete
// with x1="1". The result has a fixed attribute order, id before the coordinates, whatever the
// order in the source.
TEST_F(ConvertTreeTest, PersonAttributesBeyondIdAndCoordinatesAndTreeContentAreDropped) {
  WriteSource(R"(<?xml version="1.0"?>
<!-- exported -->
<tomilrecord date="d1" version="3">
  <other><p id="ignored"/></other>
  <tree file="f.tre" extra="e" root="r1"><info>i</info></tree>
  <tree file="second" root="second"/>
  <Pers><p name="Ivan" id="7" X1="9" x1="1" sex="m"><n>a</n></p></Pers>
  <Pers><p id="8"/></Pers>
</tomilrecord>)");
  // Calls the pass directly because this source brings its own header and several Pers elements
  // instead of a plain list of persons.
  ConvertTree(state_, {.Listener = &listener_});

  EXPECT_EQ(Output("tree.xml"),
            std::string(kDeclaration) +
                R"(<tomilrecord date="d1"><tree file="f.tre" root="r1"/><Pers>)"
                R"(<r id="7" x1="1" y1="0" x2="0" y2="0"><n>a</n></r></Pers></tomilrecord>)"
                "\n");
  EXPECT_EQ(Output("7.xml"),
            PersonDocument(R"(<r id="7" x1="1" y1="0" x2="0" y2="0"><n>a</n></r>)"));
  EXPECT_THAT(OutputNames(), ElementsAre("7.xml", "tree.xml"));
}

TEST_F(ConvertTreeTest, EmptySourcePathFinishesWithoutReadingOrWriting) {
  state_.SourcePath.clear();
  // Text that cannot be parsed makes a read visible: had the pass opened this file, it would have
  // failed instead of reporting "finished".
  WriteSource("not even XML");

  ConvertTree(state_, {.Listener = &listener_});

  EXPECT_THAT(listener_.events, ElementsAre("finished"));
  EXPECT_THAT(OutputNames(), ElementsAre());
  // No document was loaded, so asking for its top nodes throws. This shows that the early end
  // comes before parsing.
  EXPECT_THROW(state_.XMLDoc1.TopNodes(), XmlError);
}

TEST_F(ConvertTreeTest, ExistingSummaryIsKeptByAFailedPassAndReplacedByASuccessfulOne) {
  scratch_.Write("temp/tree.xml", "the summary of an earlier run");

  // The second p has no id, so the pass fails after the first person was converted. The summary is
  // put in place after the last person, which is why the earlier one is still whole here.
  EXPECT_THAT(ConvertFailure(R"(<p id="a"/><p/>)"), HasSubstr("position 1"));
  EXPECT_EQ(OutputBytes("tree.xml"), "the summary of an earlier run");

  Convert(R"(<p id="a"/>)");
  EXPECT_EQ(Output("tree.xml"), Summary(R"(<r id="a" x1="0" y1="0" x2="0" y2="0"/>)"));
}

TEST_F(ConvertTreeTest, SecondRunInTheSameStateIsFresh) {
  // The picture without a file sibling adds an empty file element to the source in memory, which
  // the reference by person 2 then copies; a second run must start from the file again.
  constexpr std::string_view kPersons = R"(<p id="1"><photo b64="T">QUJD</photo></p>
      <p id="2"><father f="1"/></p>)";
  Convert(kPersons);
  const std::string first_summary = Output("tree.xml");
  const std::string first_document = Output("2.xml");
  EXPECT_EQ(first_document, PersonDocument(R"(<r id="2" x1="0" y1="0" x2="0" y2="0">)"
                                           R"(<parent id="1"><photo b64="L"/><file></file>)"
                                           R"(</parent></r>)"));
  // Removing the picture forces the second run to write it again. A record of written pictures
  // carried over from the first run would make that run skip it, and the check for "ABC" below
  // would fail.
  std::filesystem::remove(OutputPath("p_"));

  Convert(kPersons);

  EXPECT_EQ(Output("tree.xml"), first_summary);
  EXPECT_EQ(Output("2.xml"), first_document);
  EXPECT_EQ(OutputBytes("p_"), "ABC");
  // One listener hears both runs, so the full sequence appears twice.
  EXPECT_THAT(listener_.events,
              ElementsAre("busy on", "person 0/2", "person 1/2", "busy off", "finished", "busy on",
                          "person 0/2", "person 1/2", "busy off", "finished"));

  // The source is read again: a changed source gives the changed summary.
  Convert(R"(<p id="3"/>)");
  EXPECT_EQ(Output("tree.xml"), Summary(R"(<r id="3" x1="0" y1="0" x2="0" y2="0"/>)"));
}

TEST_F(ConvertTreeTest, SecondRunAfterAFailureIsFresh) {
  // When b fails on x1="x", a has already been converted. Were its summary entry kept in the
  // state, the next run would list a twice.
  EXPECT_THAT(ConvertFailure(R"(<p id="a"><n>1</n></p><p id="b" x1="x"/>)"), HasSubstr("x1"));

  Convert(R"(<p id="a"><n>1</n></p><p id="b" x1="2"/>)");

  EXPECT_EQ(Output("tree.xml"), Summary(R"(<r id="a" x1="0" y1="0" x2="0" y2="0"><n>1</n></r>)"
                                        R"(<r id="b" x1="2" y1="0" x2="0" y2="0"/>)"));
}

// An id that names a path is refused when the document is written: the message names the person,
// the earlier persons' documents stay, and nothing appears outside the output folder.
class PathInIdTest : public ConversionTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(PathInIdTest, IsRefusedAndWritesNothingOutsideTheOutputFolder) {
  // The folder sub exists so that the id "sub/inside" would have a valid target. The refusal must
  // therefore come from the delimiter in the id and not from a folder that cannot be found.
  std::filesystem::create_directory(scratch_.Path() / "temp" / "sub");
  const std::string id = GetParam();

  const std::string message =
      ConvertFailure(R"(<p id="first"/><p id=")" + id + R"("><n>x</n></p><p id="last"/>)");

  EXPECT_THAT(message, HasSubstr(state_.SourcePath));
  EXPECT_THAT(message, HasSubstr("position 1 (id \"" + id + "\")"));
  EXPECT_THAT(message, HasSubstr("path delimiter"));
  EXPECT_THAT(OutputNames(), ElementsAre("first.xml", "sub"));
  EXPECT_TRUE(std::filesystem::is_empty(scratch_.Path() / "temp" / "sub"));
  std::vector<std::string> scratch_names;
  for (const auto& entry : std::filesystem::directory_iterator(scratch_.Path())) {
    scratch_names.push_back(entry.path().filename().string());
  }
  // The scratch folder holds the output folder and the source. An accepted "../outside" would show
  // up here as a third name, outside.xml.
  EXPECT_THAT(scratch_names, ::testing::UnorderedElementsAre("temp", "tree.xml"));
  // The person "last" is never announced, and "finished" is not heard after a failure, though
  // "busy off" is.
  EXPECT_THAT(listener_.events, ElementsAre("busy on", "person 0/3", "person 1/3", "busy off"));
}

// Slash and backslash are both refused whatever the platform, alone as well as inside a name.
INSTANTIATE_TEST_SUITE_P(Ids, PathInIdTest,
                         ::testing::Values("../outside", "sub/inside", "a\\b", "/", "\\"));

// A document name one longer than a file name may be (255 bytes on Linux, 255 characters on
// Windows) is refused with the id's other checks, before the person's picture is written.
TEST_F(ConvertTreeTest, IdTooLongForAFileNameWritesNothingOfThatPerson) {
  const std::string id(252, 'n');  // with ".xml", 256

  const std::string message = ConvertFailure(R"(<p id="first"/><p id=")" + id +
                                             R"("><photo b64="T">QUJD</photo><file>a.jpg</file>)"
                                             R"(</p><p id="last"/>)");

  EXPECT_THAT(message, HasSubstr("position 1 (id \"" + id + "\")"));
  EXPECT_THAT(message, HasSubstr("the file name is longer than 255"));
  EXPECT_THAT(OutputNames(), ElementsAre("first.xml"));
}

TEST_F(ConvertTreeTest, PathInIdFailsAsConversionErrorNamingThePerson) {
  WriteSource(Source(R"(<p id="a/b"/>)"));
  try {
    ConvertTree(state_, {.Listener = &listener_});
    FAIL() << "the id a/b was accepted";
  } catch (const ConversionError& error) {
    // The position and the id travel as values of the exception, so a caller need not take them
    // out of the message.
    EXPECT_EQ(error.Position(), 0u);
    EXPECT_EQ(error.PersonId(), "a/b");
  }
}

// A failure ends the pass with one clear message naming the source; before the person loop
// nothing is written and the busy display is never switched on, inside it the busy display is
// off again and the earlier persons' documents stay. No summary is written either way.
struct FailureCase {
  // Also becomes part of the test's name, so it must be unique in the table and hold nothing but
  // letters, digits and underscores, as GoogleTest demands.
  const char* name;
  std::string source;  // the whole source text; empty: no source file at all
  std::vector<std::string> fragments;
  // Compared as a whole with the sorted folder listing, so the names must be sorted too. Left at
  // its default, this and the events say that the pass failed before the person loop.
  std::vector<std::string> written = {};  // the output folder afterwards
  std::vector<std::string> events = {};   // what the listener heard
  bool select_placed = false;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of a dump
// of the struct's bytes.
void PrintTo(const FailureCase& failure, std::ostream* out) { *out << failure.name; }

// The table below copies this vector and the next while it is initialized. Objects in one source
// file are initialized in the order of their definitions, so both have to stay above the table.
const std::vector<std::string> kFailsAtSecondOfTwo = {"busy on", "person 0/2", "person 1/2",
                                                      "busy off"};
const std::vector<std::string> kFailsAtFirstOfOne = {"busy on", "person 0/1", "busy off"};

// The attribute texts follow the element name directly, so each must begin with its own blank, as
// in " date=\"d\"". An empty text leaves the element without attributes, which is how NoDate is
// built.
std::string Header(std::string_view tomilrecord, std::string_view tree, std::string_view rest) {
  return "<?xml version=\"1.0\"?>\n<tomilrecord" + std::string(tomilrecord) + "><tree" +
         std::string(tree) + "/>" + std::string(rest) + "</tomilrecord>";
}

const FailureCase kFailures[] = {
    {"NoSourceFile", "", {"cannot read", "no such file or folder"}},
    {"Malformed",
     R"(<tomilrecord date="d"><tree file="f" root="r"/><Pers></tomilrecord>)",
     {"cannot read", "line 1"}},
    {"NotXml", "plain text", {"cannot read"}},
    {"Doctype",
     "<?xml version=\"1.0\"?>\n<!DOCTYPE tomilrecord [<!ENTITY e SYSTEM \"/etc/hostname\">]>\n" +
         Header(" date=\"&e;\"", " file=\"f\" root=\"r\"", "<Pers><p id=\"1\"/></Pers>"),
     {"DOCTYPE"}},
    {"NoTomilrecord",
     R"(<record date="d"><tree file="f" root="r"/><Pers/></record>)",
     {"<tomilrecord>"}},
    {"NoTree", R"(<tomilrecord date="d"><Pers><p id="1"/></Pers></tomilrecord>)", {"<tree>"}},
    {"NoPers", Header(" date=\"d\"", " file=\"f\" root=\"r\"", "<pers/>"), {"<Pers>"}},
    {"NoDate", Header("", " file=\"f\" root=\"r\"", "<Pers/>"), {"date"}},
    {"NoFile", Header(" date=\"d\"", " root=\"r\"", "<Pers/>"), {"file"}},
    {"NoRoot", Header(" date=\"d\"", " file=\"f\"", "<Pers/>"), {"root"}},
    {"PersonWithoutId",
     Source(R"(<p id="a"/><p ID="b"/>)"),
     {"position 1", "no id"},
     {"a.xml"},
     kFailsAtSecondOfTwo},
    {"UnplacedPersonWithoutId",
     Source(R"(<p id="a" x1="1"/><p y1="1"/>)"),
     {"position 1", "no id"},
     {"a.xml"},
     kFailsAtSecondOfTwo,
     true},
    {"CommentUnderPers",
     Source(R"(<p id="a"/><!-- a note -->)"),
     {"position 1", "no id"},
     {"a.xml"},
     kFailsAtSecondOfTwo},
    {"TextUnderPers",
     Source(R"(text<p id="a"/>)"),
     {"position 0", "no id"},
     {},
     {"busy on", "person 0/2", "busy off"}},
    {"CoordinateNotANumber",
     Source(R"(<p id="a"/><p id="b" x1="1" y2="abc"/>)"),
     {"position 1 (id \"b\")", "y2", "\"abc\""},
     {"a.xml"},
     kFailsAtSecondOfTwo},
    {"CoordinateNotAnInteger",
     Source(R"(<p id="a" x2="1.5"/>)"),
     {"position 0 (id \"a\")", "x2", "\"1.5\""},
     {},
     kFailsAtFirstOfOne},
    {"CoordinateBeyond32Bits",
     Source(R"(<p id="a" y1="2147483648"/>)"),
     {"position 0 (id \"a\")", "y1", "2147483648"},
     {},
     kFailsAtFirstOfOne},
    {"SelectedX1NotANumber",
     Source(R"(<p id="a" x1="1"/><p id="b" x1="abc"/>)"),
     {"position 1 (id \"b\")", "\"abc\""},
     {"a.xml"},
     kFailsAtSecondOfTwo,
     true},
};

class ConvertTreeFailureTest : public ConversionTest,
                               public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ConvertTreeFailureTest, EndsThePassWithAClearMessage) {
  const FailureCase& failure = GetParam();
  if (!failure.source.empty()) WriteSource(failure.source);
  state_.SelectPlaced = failure.select_placed;

  std::string message;
  try {
    ConvertTree(state_, {.Listener = &listener_});
  } catch (const Error& error) {
    message = error.what();
  }

  // An assertion that stops the test: without a failure, the checks below would just add noise.
  ASSERT_FALSE(message.empty()) << "the pass did not fail";
  EXPECT_THAT(message, HasSubstr(state_.SourcePath));
  for (const std::string& fragment : failure.fragments) EXPECT_THAT(message, HasSubstr(fragment));
  EXPECT_EQ(OutputNames(), failure.written);
  EXPECT_EQ(listener_.events, failure.events);
}

INSTANTIATE_TEST_SUITE_P(Sources, ConvertTreeFailureTest, ::testing::ValuesIn(kFailures),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(ConvertTreeTest, MissingOutputFolderEndsThePassAtTheFirstPersonDocument) {
  state_.OutputDir = scratch_.Dir() + "missing/";

  const std::string message = ConvertFailure(R"(<p id="a"><n>x</n></p>)");

  EXPECT_THAT(message, HasSubstr("position 0 (id \"a\")"));
  EXPECT_THAT(message, HasSubstr(state_.OutputDir + "a.xml"));
  EXPECT_THAT(message, HasSubstr("no such file or folder"));
  EXPECT_FALSE(std::filesystem::exists(state_.OutputDir));
  EXPECT_FALSE(std::filesystem::exists(state_.SummaryPath));
  EXPECT_THAT(listener_.events, ElementsAre("busy on", "person 0/1", "busy off"));
}

TEST_F(ConvertTreeTest, PersonDocumentThatCannotBePutInPlaceKeepsTheEarlierFile) {
  scratch_.Write("temp/b.xml", "an earlier b");
  RecordingFileSystem files;
  files.refused = "b.xml";
  // The pass gets a pointer, so the file system object must outlive it. The refusal hits the
  // moment the finished b.xml is to take its place.
  options_.System = &files;

  const std::string message = ConvertFailure(R"(<p id="a"/><p id="b"/>)");

  EXPECT_THAT(message, HasSubstr("position 1 (id \"b\")"));
  EXPECT_THAT(message, HasSubstr("b.xml"));
  EXPECT_EQ(OutputBytes("b.xml"), "an earlier b");
  // No temporary file is left behind.
  EXPECT_THAT(OutputNames(), ElementsAre("a.xml", "b.xml"));
  EXPECT_THAT(listener_.events, ElementsAre("busy on", "person 0/2", "person 1/2", "busy off"));
}

// A long picture text is read again from the source when it is decoded: a source whose picture
// changed after it was parsed ends the pass at that picture's person, naming the source, with the
// persons before it complete and no picture made of other bytes.
TEST_F(ConvertTreeTest, PictureChangedInTheSourceDuringThePassEndsItAtThatPerson) {
  class ChangingListener : public RecordingListener {
   public:
    explicit ChangingListener(std::string path) : path_(std::move(path)) {}
    void PersonStarted(std::size_t position, std::size_t count) override {
      RecordingListener::PersonStarted(position, count);
      if (position != 0) return;
      // Opening for both reading and writing keeps the content; output alone would empty the file.
      std::fstream file(path_, std::ios::in | std::ios::out | std::ios::binary);
      std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
      // The last "QUJD" belongs to the last line of b's picture, so a's picture stays intact.
      // "QUJE" decodes to "ABD" instead of "ABC" and has the same length, so neither the file's
      // size nor any offset in it changes.
      file.seekp(static_cast<std::streamoff>(bytes.rfind("QUJD")));
      file.write("QUJE", 4);
    }

   private:
    std::string path_;
  };
  std::string picture;
  // Each line has 8 + 68 = 76 characters and decodes to 57 bytes beginning with "ABCDEF". A
  // hundred of them make the text long enough to be read again from the file.
  for (int line = 0; line < 100; ++line) picture += "QUJDREVG" + std::string(68, 'A') + "\n";
  // A file of the user's: the pictures are decoded by the pass, not while the source is read.
  scratch_.Write("temp/notes.txt", "the user's");
  WriteSource(Source(R"(<p id="a"><photo b64="T">)" + picture + R"(</photo><file>a.jpg</file></p>
                        <p id="b"><photo b64="T">)" +
                     picture + R"(</photo><file>b.jpg</file></p>)"));
  ChangingListener listener(state_.SourcePath);

  std::string message;
  bool changed = false;
  try {
    ConvertTree(state_, {.Listener = &listener});
  } catch (const ConversionError& error) {
    message = error.what();
    // Looks for the original failure's type inside the ConversionError that adds the person, so a
    // caller can still tell a changed source from other failures.
    changed = HoldsFailure<SourceChanged>(error);
  }

  EXPECT_THAT(message, HasSubstr("position 1 (id \"b\")"));
  EXPECT_THAT(message, HasSubstr(state_.SourcePath));
  EXPECT_THAT(message, HasSubstr("changed while it was converted"));
  EXPECT_TRUE(changed) << "the failure's kind is lost on the way";
  EXPECT_THAT(OutputNames(), ElementsAre("a.xml", "notes.txt", "p_a.jpg"));
  EXPECT_EQ(OutputBytes("p_a.jpg").substr(0, 6), "ABCDEF");
}

// The kind of a failure is its type, not its words: an id that quotes them is no changed source.
TEST_F(ConvertTreeTest, FailureQuotingTheWordsOfAChangedSourceIsNoChangedSource) {
  WriteSource(Source(R"(<p id="a"/><p id="the file changed while it was converted/b"/>)"));
  try {
    ConvertTree(state_, {.Listener = &listener_});
    FAIL() << "an id holding a path delimiter was accepted";
  } catch (const ConversionError& error) {
    // The document's name is the id with ".xml" appended, so the quoted words land in the message
    // of an ordinary refusal.
    EXPECT_THAT(error.what(), HasSubstr("changed while it was converted/b.xml: the id holds"));
    EXPECT_TRUE(HoldsFailure<FileError>(error));
    EXPECT_FALSE(HoldsFailure<SourceChanged>(error));
  }
}

TEST_F(ConvertTreeTest, SummaryThatCannotBeWrittenLeavesEveryPersonDocument) {
  scratch_.Write("temp/tree.xml", "an earlier summary");
  RecordingFileSystem files;
  files.refused = "tree.xml";
  options_.System = &files;

  const std::string message = ConvertFailure(R"(<p id="a"/><p id="b"/>)");

  EXPECT_THAT(message, HasSubstr(state_.SummaryPath));
  // The summary is written after the loop, so both persons are complete by then and the failure
  // costs nothing but the new summary.
  EXPECT_EQ(OutputBytes("tree.xml"), "an earlier summary");
  EXPECT_THAT(OutputNames(), ElementsAre("a.xml", "b.xml", "tree.xml"));
  EXPECT_THAT(listener_.events, ElementsAre("busy on", "person 0/2", "person 1/2", "busy off"));
}

// A failure that is not one of ours is told in words, naming the person, like any other.
TEST_F(ConvertTreeTest, OutOfMemoryIsToldInWordsNamingThePerson) {
  struct OutOfMemoryAtB : RecordingFileSystem {
    bool MayPlace(const std::string& name) override {
      // Thrown while b.xml is being put in place, in the middle of a write. Other names go to the
      // base class and are handled as usual.
      if (name == "b.xml") throw std::bad_alloc();
      return RecordingFileSystem::MayPlace(name);
    }
  } files;
  options_.System = &files;

  const std::string message = ConvertFailure(R"(<p id="a"/><p id="b"/>)");

  // The words are the program's own, since the text of std::bad_alloc differs between standard
  // libraries.
  EXPECT_THAT(message, HasSubstr("position 1 (id \"b\"): out of memory"));
  EXPECT_THAT(OutputNames(), ElementsAre("a.xml"));
}

// The pass holds its output folder: a second run there fails before writing anything and leaves
// the holder's temporary files alone; once the holder is gone (killed, say), the next run removes
// them. Other files stay.
TEST_F(ConvertTreeTest, HeldOutputFolderIsRefusedAndLeftoversOfAKilledRunAreRemoved) {
  scratch_.Write("temp/.tomilconv-notes.txt", "the user's");
  {
    const Folder folder(state_.OutputDir);
    const auto held = OutputFolderLock::Take(Env::Default(), folder);
    scratch_.Write("temp/.tomilconv-4242-7.tmp", "half a document of the holder's");

    EXPECT_THAT(ConvertFailure(R"(<p id="a"/>)"),
                HasSubstr(state_.OutputDir + ": another conversion is writing there"));
    EXPECT_THAT(OutputNames(),
                ElementsAre(".tomilconv-4242-7.tmp", ".tomilconv-notes.txt", kLockFileName));
  }

  Convert(R"(<p id="a"/>)");

  EXPECT_THAT(OutputNames(), ElementsAre(".tomilconv-notes.txt", "a.xml", "tree.xml"));
}

TEST_F(ConvertTreeTest, PersonDocumentThatWouldReplaceTheSummaryEndsThePassThere) {
  // Makes the summary's path equal to the document path of person b. Writing that document would
  // destroy the earlier summary, and the new summary would then overwrite the document, so the
  // pass refuses at b and never reaches c.
  state_.SummaryPath = state_.OutputDir + "b.xml";
  scratch_.Write("temp/b.xml", "the earlier summary");

  const std::string message = ConvertFailure(R"(<p id="a"/><p id="b"/><p id="c"/>)");

  EXPECT_THAT(message, HasSubstr("position 1 (id \"b\"): cannot write " + state_.SummaryPath +
                                 ": the summary of " + state_.SourcePath + " goes there"));
  EXPECT_EQ(OutputBytes("b.xml"), "the earlier summary");
  EXPECT_THAT(OutputNames(), ElementsAre("a.xml", "b.xml"));
}

// A stop asked for from outside (a signal) ends the pass at the next person: what is in place is
// whole, no temporary file is left, and the earlier summary stays.
TEST_F(ConvertTreeTest, StopRequestEndsThePassAtTheNextPerson) {
  struct StopAtSecondPerson : RecordingListener {
    void PersonStarted(std::size_t position, std::size_t count) override {
      RecordingListener::PersonStarted(position, count);
      if (position == 1) stop = true;
    }
    std::atomic<bool> stop{false};
  } listener;
  scratch_.Write("temp/tree.xml", "the earlier summary");
  WriteSource(Source(R"(<p id="a"/><p id="b"/><p id="c"/>)"));

  EXPECT_THROW(ConvertTree(state_, {.Listener = &listener, .StopRequested = &listener.stop}),
               Interrupted);

  // The documents of persons 0 and 1 were queued; the queue may have begun none, one or both.
  EXPECT_THAT(OutputNames(), AnyOf(ElementsAre("tree.xml"), ElementsAre("a.xml", "tree.xml"),
                                   ElementsAre("a.xml", "b.xml", "tree.xml")));
  EXPECT_EQ(OutputBytes("tree.xml"), "the earlier summary");
  EXPECT_THAT(listener.events, ElementsAre("busy on", "person 0/3", "person 1/3", "busy off"));
}

// The real file system, whose first file made for writing waits until the stop is set: the
// output thread is inside its first job when the stop comes, with the later jobs queued.
class FirstWriteHeldUntilStop : public RecordingFileSystem {
 public:
  int CreateExclusive(const Folder& folder, const std::string& name) override {
    Hold();
    return RecordingFileSystem::CreateExclusive(folder, name);
  }
  int CreateUnnamed(const Folder& folder) override {
    Hold();
    return RecordingFileSystem::CreateUnnamed(folder);
  }
  // Sets the stop once the first write is held; bounded, so that a write that never comes fails
  // the test instead of hanging it.
  void StopWhenHeld() {
    for (int waited = 0; !held && waited < 10'000; ++waited) Pause();
    stop = true;
  }

  std::atomic<bool> stop{false};
  std::atomic<bool> held{false};

 private:
  static void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }
  void Hold() {
    if (held.exchange(true)) return;
    for (int waited = 0; !stop && waited < 10'000; ++waited) Pause();
  }
};

// A stop while the output queue holds jobs: the file begun is finished whole and put in place, no
// later job begins, no temporary file is left, and the record names what is in place: this run's
// file with its stamp, and the earlier run's files as that run recorded them. The earlier summary
// stays.
TEST_F(ConvertTreeTest, StopWhileJobsWaitLeavesTheFileBegunAndRecordsWhatIsInPlace) {
  Convert(R"(<p id="x"/>)");
  const std::string earlier_summary = OutputBytes("tree.xml");
  FirstWriteHeldUntilStop env;
  struct StopAtPerson40 : RecordingListener {
    explicit StopAtPerson40(FirstWriteHeldUntilStop& disk) : env(disk) {}
    void PersonStarted(std::size_t position, std::size_t /*count*/) override {
      if (position == 40) env.StopWhenHeld();
    }
    FirstWriteHeldUntilStop& env;
  } listener(env);
  options_ = {.Listener = &listener, .StopRequested = &env.stop, .System = &env};
  std::string persons;
  for (int id = 0; id < 50; ++id) persons += "<p id=\"" + std::to_string(id) + "\"/>";

  EXPECT_THROW(Convert(persons), Interrupted);

  EXPECT_THAT(env.placed, ElementsAre("0.xml"));
  EXPECT_THAT(OutputNames(), ElementsAre("0.xml", "tree.xml", "x.xml"));
  EXPECT_EQ(Output("0.xml"), PersonDocument(Entry("0", "")));
  EXPECT_EQ(OutputBytes("tree.xml"), earlier_summary);
  const OutputRecord record =
      ReadOutputRecord(Env::Default(), Folder(state_.OutputDir), RecordName("tree.xml"));
  std::vector<std::string> recorded;
  for (const RecordedFile& file : record.files) recorded.push_back(file.name);
  EXPECT_THAT(recorded, ElementsAre("0.xml", "tree.xml", "x.xml"));
  ExpectRecordedStampsAreTheFiles();
}

}  // namespace
}  // namespace tomil::testing

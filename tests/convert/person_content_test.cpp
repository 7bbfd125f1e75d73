/*
 * Converts small person lists and compares the files left on disk with the exact text expected.
 * Most tests run the whole pass and read back the person documents, the summary and the pictures,
 * showing how a reference turns into a block holding the relative's own content. The expansion is
 * one level deep, so references inside a copied relative stay as they were in the source. The
 * lookup tests at the end skip the full run: they load a source, open one block by hand and call
 * CopyRelative on it.
 */
#include "convert/person_content.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "convert/conversion_fixture.h"
#include "convert/copy_relative.h"

namespace tomil::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

using PersonContentTest = ConversionTest;

// Person 7 holds a parent, a spouse with a child, a picture and a file name, so one document shows
// the kinds of block together. Only x1 is given in the source, and the other three coordinates are
// expected as 0.
TEST_F(PersonContentTest, RoadOfOnePerson) {
  Convert(R"(<p id="3"><name>Pyotr</name></p>
    <p id="7" x1="10">
      <name>Ivan</name>
      <father ref="3"/>
      <spouse ref="9"><child ref="12"/></spouse>
      <photo b64="T">QUJD</photo>
      <file>a.jpg</file>
    </p>
    <p id="9"><name>Anna</name></p>
    <p id="12"><name>Oleg</name><father ref="7"/></p>)");

  EXPECT_EQ(Output("7.xml"),
            PersonDocument(R"(<r id="7" x1="10" y1="0" x2="0" y2="0"><name>Ivan</name>)"
                           R"(<parent id="3"><name>Pyotr</name></parent>)"
                           R"(<spouse id="9"><name>Anna</name>)"
                           R"(<child id="12"><name>Oleg</name><father ref="7"/></child></spouse>)"
                           R"(<photo b64="L"/><file>a.jpg</file></r>)"));
  // QUJD is base64 for the three bytes ABC. The picture's name is p_ followed by the text of the
  // file element, and in the documents the photo keeps no text and its b64 turns from T to L.
  EXPECT_EQ(OutputBytes("p_a.jpg"), "ABC");
  // The summary carries own data only; the relative's own references arrive as plain copies.
  EXPECT_EQ(Output("tree.xml"),
            Summary(Entry("3", "<name>Pyotr</name>") +
                    R"(<r id="7" x1="10" y1="0" x2="0" y2="0"><name>Ivan</name>)"
                    R"(<photo b64="L"/><file>a.jpg</file></r>)" +
                    Entry("9", "<name>Anna</name>") + Entry("12", "<name>Oleg</name>")));
  // Seen from person 12, person 7 is the relative: its father and spouse references are not
  // expanded again, while its photo is still rewritten to the L form.
  EXPECT_EQ(
      Output("12.xml"),
      PersonDocument(Entry("12", R"(<name>Oleg</name><parent id="7"><name>Ivan</name>)"
                                 R"(<father ref="3"/><spouse ref="9"><child ref="12"/></spouse>)"
                                 R"(<photo b64="L"/><file>a.jpg</file></parent>)")));
  // The names are expected in text order, which puts 12.xml ahead of 3.xml. The picture is one
  // file although both 7.xml and 12.xml show it.
  EXPECT_THAT(OutputNames(),
              ElementsAre("12.xml", "3.xml", "7.xml", "9.xml", "p_a.jpg", "tree.xml"));
}

// Both kinds of reference give the same parent element, placed where the reference stood, so n
// stays between the two blocks. The id none matches nobody and still leaves an empty block with
// that id.
TEST_F(PersonContentTest, FatherAndMotherBecomeParentBlocksInSourceOrder) {
  Convert(R"(<p id="m"><n>mother</n></p><p id="f"><n>father</n></p>
             <p id="c"><mother id="m"/><n>own</n><father id="f"/><father id="none"/></p>)");

  const std::string own = Entry("c", "<n>own</n>");
  EXPECT_EQ(
      Output("c.xml"),
      PersonDocument(Entry("c", R"(<parent id="m"><n>mother</n></parent><n>own</n>)"
                                R"(<parent id="f"><n>father</n></parent><parent id="none"/>)")));
  EXPECT_EQ(Output("tree.xml"),
            Summary(Entry("m", "<n>mother</n>") + Entry("f", "<n>father</n>") + own));
}

// Stopping after one level is what ends this copy: the inner father is written unchanged instead
// of opening another block for person 5.
TEST_F(PersonContentTest, SelfReferenceCopiesTheOwnContentWithItsReferenceAsPlainCopy) {
  Convert(R"(<p id="5"><n>me</n><father f="5"/></p>)");

  EXPECT_EQ(
      Output("5.xml"),
      PersonDocument(Entry("5", R"(<n>me</n><parent id="5"><n>me</n><father f="5"/></parent>)")));
  EXPECT_EQ(Output("tree.xml"), Summary(Entry("5", "<n>me</n>")));
}

// The father carries ref="1" before id="2" and resolves to person 1, so an attribute called id has
// no precedence when it comes later. The spouse and child check the same with the values swapped.
TEST_F(PersonContentTest, FirstAttributeIsTheIdWhateverItsName) {
  Convert(R"(<p id="1"><n>one</n></p><p id="2"><n>two</n></p>
             <p id="c"><father ref="1" id="2"/>
               <spouse who="2" id="1"><child name="1" id="2"/></spouse></p>)");

  EXPECT_EQ(Output("c.xml"),
            PersonDocument(Entry("c", R"(<parent id="1"><n>one</n></parent>)"
                                      R"(<spouse id="2"><n>two</n>)"
                                      R"(<child id="1"><n>one</n></child></spouse>)")));
}

TEST_F(PersonContentTest, EmptySpouseIdIsNotLookedUpButItsChildBlocksAre) {
  // The empty id names a person here: a father reference finds it, a spouse reference does not.
  Convert(R"(<p id=""><n>nobody</n></p><p id="1"><n>one</n></p>
             <p id="s"><spouse s=""><child c="1"/><child c=""/></spouse><father f=""/></p>)");

  // The child with the empty id does bring in the content of nobody, as the father does; only the
  // spouse block lacks it and starts directly with its child blocks.
  EXPECT_EQ(Output("s.xml"),
            PersonDocument(Entry("s", R"(<spouse id=""><child id="1"><n>one</n></child>)"
                                      R"(<child id=""><n>nobody</n></child></spouse>)"
                                      R"(<parent id=""><n>nobody</n></parent>)")));
}

// The spouse's own content comes first, then the nodes inside the reference in source order. Only
// a child element directly under the spouse is expanded: the one inside g, the capitalised Child
// and the instruction named child are copied as they are.
TEST_F(PersonContentTest, OtherNodesInsideSpouseAreCopiedIntoThePersonDocumentInPlace) {
  Convert(R"(<p id="1"><n>one</n></p><p id="2"><n>two</n></p><p id="9"><n>nine</n></p>
             <p id="t"><spouse s="9">
                 <child c="1"/><note>n</note><!--c-->text<Child c="1"/>
                 <g><child c="2"/></g><?child 2?><child c="2"/>
               </spouse><spouse s="1"/></p>)");

  EXPECT_EQ(
      Output("t.xml"),
      PersonDocument(Entry("t", R"(<spouse id="9"><n>nine</n><child id="1"><n>one</n></child>)"
                                R"(<note>n</note><!--c-->text<Child c="1"/>)"
                                R"(<g><child c="2"/></g><?child 2?>)"
                                R"(<child id="2"><n>two</n></child></spouse>)"
                                R"(<spouse id="1"><n>one</n></spouse>)")));
  // Nothing from inside a spouse reaches the summary, not even the plain note and text, so the
  // entry of t is empty.
  EXPECT_EQ(Output("tree.xml"), Summary(Entry("1", "<n>one</n>") + Entry("2", "<n>two</n>") +
                                        Entry("9", "<n>nine</n>") + Entry("t", "")));
}

TEST_F(PersonContentTest, OnlyElementsNamedExactlyAreReferences) {
  // Other cases, a child directly under the person and an instruction whose target is father are
  // own data; a prefixed father is a reference by its base name.
  Convert(R"(<p id="1"><n>one</n></p>
             <p id="c" xmlns:x="urn:x"><Father f="1"/><MOTHER f="1"/><Spouse s="1"/>
               <child c="1"/><fathers f="1"/><?father 1?><x:father f="1"/></p>)");

  // This text is expected in both the document and the summary, because what is not a reference
  // counts as own data. The prefixed father is missing from the summary like other references.
  const std::string own = R"(<Father f="1"/><MOTHER f="1"/><Spouse s="1"/><child c="1"/>)"
                          R"(<fathers f="1"/><?father 1?>)";
  EXPECT_EQ(Output("c.xml"),
            PersonDocument(Entry("c", own + R"(<parent id="1"><n>one</n></parent>)")));
  EXPECT_EQ(Output("tree.xml"), Summary(Entry("1", "<n>one</n>") + Entry("c", own)));
}

TEST_F(PersonContentTest, RelativePicturesAreWrittenFromPersonOnlyCopies) {
  // Person 1 is not placed, so only the reference from person 2 writes its picture.
  state_.SelectPlaced = true;

  Convert(R"(<p id="1"><photo b64="T">QUJD</photo><file>a.jpg</file></p>
             <p id="2" x1="1"><mother m="1"/></p>)");

  EXPECT_EQ(OutputBytes("p_a.jpg"), "ABC");
  EXPECT_EQ(Output("tree.xml"), Summary(R"(<r id="2" x1="1" y1="0" x2="0" y2="0"/>)"));
  EXPECT_THAT(OutputNames(), ElementsAre("2.xml", "p_a.jpg", "tree.xml"));
}

// A reference needs an attribute to name its relative: without one the pass ends at that person,
// whose document is not written.
class ReferenceWithoutAttributeTest : public ConversionTest,
                                      public ::testing::WithParamInterface<const char*> {};

// Positions count from 0, so person b, the second one, is reported as position 1. The document of
// a was finished before the failure and stays, while neither b.xml nor tree.xml appears.
TEST_P(ReferenceWithoutAttributeTest, EndsThePass) {
  const std::string reference = GetParam();

  const std::string message =
      ConvertFailure(R"(<p id="a"/><p id="b"><n>x</n>)" + reference + "</p>");

  EXPECT_THAT(message, HasSubstr(state_.SourcePath));
  EXPECT_THAT(message, HasSubstr("position 1 (id \"b\")"));
  EXPECT_THAT(message, HasSubstr("no attribute"));
  EXPECT_THAT(OutputNames(), ElementsAre("a.xml"));
}

// Text inside the element does not stand in for the attribute, as the mother case shows. The last
// two cases leave it out of the child only and of the spouse only, and either one ends the pass.
INSTANTIATE_TEST_SUITE_P(References, ReferenceWithoutAttributeTest,
                         ::testing::Values("<father/>", "<mother>1</mother>", "<spouse/>",
                                           R"(<spouse s="a"><child/></spouse>)",
                                           R"(<spouse><child c="a"/></spouse>)"));

// Which persons an id finds: the children of every person whose id attribute equals it byte for
// byte, in document order.
constexpr std::string_view kIdPersons = R"(
  <p id="12"><n>twelve</n></p>
  <p id="A"><n>upper</n></p>
  <p id=""><n>empty</n></p>
  <p><n>no id</n></p>
  <p name="12"><n>other attribute</n></p>
  <p id="12"><n>twelve again</n><m/></p>
  <p id=" 12"><n>blank</n></p>
  <p id="012"><n>zero</n></p>
  <p id="bare"/>)";

// The name labels the test, id is what gets looked up, and content is the joined children of the
// matching persons, empty when nothing is to be copied.
struct LookupCase {
  const char* name;
  const char* id;
  const char* content;
};

// GoogleTest finds this overload through the argument's namespace and prints the case name instead
// of the raw bytes of the struct.
void PrintTo(const LookupCase& lookup, std::ostream* out) { *out << lookup.name; }

// For 12 the first and the sixth person match and their children are joined in that order; the
// blank and zero variants do not count. Persons are matched by the attribute named id, so
// name="12" finds nothing, unlike in references, where the first attribute counts.
const LookupCase kLookups[] = {
    {"Duplicates", "12", "<n>twelve</n><n>twelve again</n><m/>"},
    {"NoMatch", "99", ""},
    {"CaseDiffers", "a", ""},
    {"CaseMatches", "A", "<n>upper</n>"},
    {"EmptyMatchesOnlyAnEmptyIdAttribute", "", "<n>empty</n>"},
    {"LeadingBlank", " 12", "<n>blank</n>"},
    {"TrailingBlank", "12 ", ""},
    {"LeadingZero", "012", "<n>zero</n>"},
    {"NoNumberReading", "12.0", ""},
    {"MatchWithoutChildren", "bare", ""},
};

class RelativeLookupTest : public DirectCopyTest,
                           public ::testing::WithParamInterface<LookupCase> {};

// The test writes the id on the block itself and expects CopyRelative to add only the content
// after it.
TEST_P(RelativeLookupTest, CopiesTheContentOfEveryMatchingPerson) {
  const LookupCase& lookup = GetParam();
  Load(kIdPersons);
  OutputElement block = state_.PersonRoot.AppendElement("parent");
  block.WriteAttribute("id", lookup.id);

  CopyRelative(state_, *pass_, block, lookup.id);

  const std::string start = R"(<r><parent id=")" + std::string(lookup.id) + R"(")";
  const std::string content = lookup.content;
  // A block without content is expected to close itself, so an id with no match and a matching
  // person without children give the same form.
  EXPECT_EQ(PersonR(), start + (content.empty() ? "/>" : ">" + content + "</parent>") + "</r>");
  // The summary root must stay empty, since a relative's content belongs to the person document
  // alone.
  EXPECT_EQ(SummaryR(), "<r/>");
}

// The case name replaces the index in the test's name, so names must be unique and use only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Ids, RelativeLookupTest, ::testing::ValuesIn(kLookups),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace tomil::testing

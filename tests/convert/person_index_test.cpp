// The person index answers what a scan of the person list would: every person whose id equals the
// id byte for byte, in document order, whether the id is a plain number or not.

#include "convert/person_index.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "convert/conversion_fixture.h"

namespace tomil::testing {
namespace {

class PersonIndexTest : public DirectCopyTest {
 protected:
  // The positions in the list of the persons Find gives for id, and their numbers.
  std::vector<std::size_t> PositionsOf(std::string_view id) const {
    std::vector<std::size_t> positions;
    for (const IndexedPerson& person : pass_->Persons.Find(id)) {
      XmlNodeList list = state_.SourceCursor.ChildList();
      for (std::size_t i = 0; i < list.Size(); ++i) {
        if (list.At(i).Identity() == person.Node.Identity()) positions.push_back(i);
      }
    }
    return positions;
  }
};

TEST_F(PersonIndexTest, FindsEveryPersonWhoseIdIsTheSameBytes) {
  // Numbers written in other ways than the plain one, beside the plain ones; a number far beyond
  // the person count; two persons of one id; a person without an id.
  Load(R"(<p id="7"/><p id="07"/><p id="+7"/><p id="7 "/><p id="0"/><p id="00"/>
          <p id="7"/><p id="123456789"/><p id="1234567890"/><p id="x7"/><p/><p id=""/>)");
  const struct {
    std::string_view id;
    std::vector<std::size_t> positions;
  } cases[] = {
      {"7", {0, 6}}, {"07", {1}},        {"+7", {2}},         {"7 ", {3}}, {"0", {4}},
      {"00", {5}},   {"123456789", {7}}, {"1234567890", {8}}, {"x7", {9}}, {"", {11}},
      {"8", {}},     {"70", {}},         {"99999999999", {}}, {"007", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PositionsOf(c.id), c.positions) << "id \"" << c.id << "\"";
  }
}

// Ids of one std::hash, as tools/generate_tree.py --colliding-ids makes them (one stage of its
// colliding texts): a table hashed with it would hold them all in one bucket.
constexpr std::string_view kCollidingIds[] = {
    "(z!m%^E-g+ciLA.Q", ",DDOY4#@mAju.U%o", "12c8,AB(W9h`9v(h",
    "2,FTFlU,2;fXpk=A", "2Mslkq!^H%qkEjVP",
};

TEST_F(PersonIndexTest, IdsOfOneStandardHashAreToldApart) {
  for (std::string_view id : kCollidingIds) {
    ASSERT_EQ(std::hash<std::string_view>{}(id), std::hash<std::string_view>{}(kCollidingIds[0]))
        << "the fixture no longer collides: " << id;
  }
  // Persons 0 to 7: a, b, one without an id, c, a, 7, d, b; the last colliding id is nobody's.
  const auto [a, b, c, d, nobody] = kCollidingIds;
  std::string persons;
  for (std::string_view id : {a, b, std::string_view(), c, a, std::string_view("7"), d, b}) {
    persons += id.empty() ? "<p/>" : "<p id=\"" + std::string(id) + "\"/>";
  }
  Load(persons);
  const struct {
    std::string_view id;
    std::vector<std::size_t> positions;
  } cases[] = {{a, {0, 4}}, {b, {1, 7}}, {c, {3}}, {d, {6}}, {nobody, {}}, {"7", {5}}};
  for (const auto& expected : cases) {
    EXPECT_EQ(PositionsOf(expected.id), expected.positions) << "id \"" << expected.id << "\"";
  }
  EXPECT_EQ(pass_->Persons.Count(), 7u);
}

TEST_F(PersonIndexTest, NumbersThePersonsWithAnIdInDocumentOrder) {
  Load(R"(<p id="b"/><p/><p id="a"/><p id="b"/><p id="3"/>)");
  std::vector<std::size_t> numbers;
  for (std::string_view id : {"a", "b", "3"}) {
    for (const IndexedPerson& person : pass_->Persons.Find(id)) numbers.push_back(person.Number);
  }
  EXPECT_EQ(numbers, (std::vector<std::size_t>{1, 0, 2, 3}));
  EXPECT_EQ(pass_->Persons.Count(), 4u);
}

}  // namespace
}  // namespace tomil::testing

// A person who references a large one many times makes a document far larger than the source. It
// goes to the disk in pieces as it is built, and ends byte for byte as a document written whole.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "convert/conversion_fixture.h"

namespace tomil::testing {
namespace {

// Person "a" references "big" (1 MB of text) references times as a father.
std::string BlowUp(int references) {
  std::string persons = R"(<p id="big"><n>)" + std::string(1 << 20, 'x') + "</n></p><p id=\"a\">";
  for (int i = 0; i < references; ++i) persons += R"(<father id="big"/>)";
  return persons + "<m>end</m></p>";
}

TEST_F(ConversionTest, LargeDocumentGoesOutInPiecesAndEndsAsAWholeOne) {
  // One and two references are small and written whole; their difference is one parent block.
  Convert(BlowUp(1));
  const std::string one = OutputBytes("a.xml");
  Convert(BlowUp(2));
  const std::string two = OutputBytes("a.xml");
  const std::size_t head = one.find("<parent");
  const std::size_t block = two.size() - one.size();
  ASSERT_NE(head, std::string::npos);

  Convert(BlowUp(12));  // 12 MB: written away in pieces

  std::string expected = one.substr(0, head);
  for (int i = 0; i < 12; ++i) expected += one.substr(head, block);
  expected += one.substr(head + block);
  EXPECT_EQ(OutputBytes("a.xml"), expected);
  EXPECT_THAT(OutputNames(), ::testing::ElementsAre("a.xml", "big.xml", "tree.xml"));
}

}  // namespace
}  // namespace tomil::testing

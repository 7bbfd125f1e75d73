// Relatives copied again from the bytes of an earlier copy: the documents end byte for byte as
// when every copy walks the source, and a copy that did more than write bytes is never kept.

#include "convert/relative_contents.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "convert/conversion_fixture.h"

namespace tomil::testing {
namespace {

TEST(RelativeContentsTest, KeepsTheLatestContentsUpToItsLimit) {
  // Each content of 36 bytes costs 100 against the limit, and 16 more for a picture.
  RelativeContents kept(250);
  const std::string content(36, 'c');
  kept.Keep(1, content, {});
  kept.Keep(2, "", {XmlNode()});
  ASSERT_NE(kept.Find(1), nullptr);
  EXPECT_EQ(kept.Find(1)->content, content);
  EXPECT_EQ(kept.Find(2)->content, "");
  EXPECT_EQ(kept.Find(2)->pictures.size(), 1u);
  EXPECT_EQ(kept.Find(3), nullptr);

  kept.Keep(3, content, {});  // the oldest goes
  EXPECT_EQ(kept.Find(1), nullptr);
  EXPECT_NE(kept.Find(2), nullptr);
  EXPECT_NE(kept.Find(3), nullptr);

  kept.Keep(4, std::string(300, 'x'), {});  // beyond the limit on its own: not kept, nothing goes
  EXPECT_EQ(kept.Find(4), nullptr);
  EXPECT_NE(kept.Find(2), nullptr);

  kept.Clear();
  EXPECT_EQ(kept.Find(3), nullptr);
}

// Families whose persons are copied into each other's documents again and again, with every kind
// of content a copy meets: attributes, mixed content, comments, CDATA, a relative without content,
// two persons of one id, and relatives holding pictures: one without a file element (its first
// copy adds an empty one, which the later copies show), and one whose picture file is written over
// by a person document between two copies (the later copy writes the picture again).
const std::map<std::string, std::string> kFamilies = {
    {"PlainFamily",
     R"(<p id="1" x1="1"><n a="x&amp;y">Ivan</n><spouse s="2"><child c="3"/><child c="4"/></spouse></p>
        <p id="2"><n>Anna<!--note--> &lt;b&gt;</n><?pi data?><spouse s="1"><child c="3"/></spouse></p>
        <p id="3" x1="2"><father f="1"/><mother m="2"/><n><![CDATA[Oleg <3>]]></n></p>
        <p id="4"><father f="1"/><mother m="5"/>text at the top<e/></p>
        <p id="5"/>
        <p id="5"><n>second five</n></p>
        <p id="6"><father f="4"/><mother m="5"/><spouse s="3"/></p>)"},
    {"RelativesWithPictures",
     R"(<p id="1"><n>A</n><photo b64="T">QUJD</photo><spouse s="2"><child c="3"/></spouse></p>
        <p id="2" x1="1"><n>B</n><box><scan b64="T">REVG</scan></box><file>b.jpg</file></p>
        <p id="3"><father f="1"/><mother m="2"/><file>x.xml</file><photo b64="T">R0hJ</photo></p>
        <p id="7"><father f="3"/><mother m="2"/></p>
        <p id="p_x"><father f="1"/></p>
        <p id="5"><father f="1"/><mother m="2"/><father f="3"/></p>
        <p id="8"><father f="3"/></p>)"},
};

class RelativeContentsConversionTest : public ConversionTest {
 protected:
  std::map<std::string, std::string> ConvertAndRead(const std::string& persons) {
    std::filesystem::remove_all(scratch_.Path() / "temp");
    std::filesystem::create_directory(scratch_.Path() / "temp");
    Convert(persons);
    std::map<std::string, std::string> files;
    for (const std::string& name : OutputNames()) files[name] = OutputBytes(name);
    return files;
  }
};

TEST_F(RelativeContentsConversionTest, DocumentsEndAsWhenEveryCopyWalksTheSource) {
  for (const bool placed_only : {false, true}) {
    for (const auto& [label, persons] : kFamilies) {
      SCOPED_TRACE(label + (placed_only ? " (placed persons only)" : ""));
      state_.SelectPlaced = placed_only;
      options_.RelativesKept = 0;  // keeps nothing
      const std::map<std::string, std::string> walked = ConvertAndRead(persons);
      options_.RelativesKept = RelativeContents::kDefaultLimit;
      EXPECT_EQ(ConvertAndRead(persons), walked);
    }
  }
}

// The relative's picture has no file element: the first copy names the picture "p_" and adds an
// empty file element, which the copies after it carry.
TEST_F(RelativeContentsConversionTest, LaterCopiesShowTheFileElementTheFirstCopyAdded) {
  Convert(R"(<p id="2"><father f="1"/></p><p id="3"><father f="1"/></p>
             <p id="1"><photo b64="T">QUJD</photo></p>)");
  EXPECT_EQ(Output("2.xml"),
            PersonDocument(Entry("2", R"(<parent id="1"><photo b64="L"/></parent>)")));
  EXPECT_EQ(Output("3.xml"),
            PersonDocument(Entry("3", R"(<parent id="1"><photo b64="L"/><file></file></parent>)")));
  EXPECT_EQ(OutputBytes("p_"), "ABC");
}

}  // namespace
}  // namespace tomil::testing

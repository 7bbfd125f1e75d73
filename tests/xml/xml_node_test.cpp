#include "xml/xml_node.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "testing/scratch_dir.h"
#include "xml/xml_document.h"
#include "xml/xml_node_list.h"

namespace tomil {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::ThrowsMessage;
using tomil::testing::ScratchDir;

constexpr std::string_view kSource = R"(<?xml version="1.0" encoding="UTF-8"?>
<root xmlns:p="urn:p">
  <p:name p:lang="ru" kind="given">Пётр</p:name>
  <name>second</name>
  <Name>third</Name>
  <empty/>
  <cdata><![CDATA[ <raw> ]]></cdata>
  <mixed>a<b/></mixed>
  <commented><!-- c --></commented>
  <outer><inner/></outer>
  <attrs a="1" b="" c="x &amp; &#1025;"/>
  <?pi data?>
</root>
)";

std::vector<std::string> BaseNames(XmlNodeList list) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < list.Size(); ++i) names.emplace_back(list.At(i).BaseName());
  return names;
}

std::vector<std::string> Attributes(const XmlNode& element) {
  std::vector<std::string> items;
  XmlNodeList list = element.AttributeList();
  for (std::size_t i = 0; i < list.Size(); ++i) {
    items.push_back(std::string(list.At(i).BaseName()) + "=" + list.At(i).ReadText());
  }
  return items;
}

class XmlNodeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    document_.OpenFile(dir_.Write("source.xml", kSource));
    root_ = document_.TopNodes().At(0);
  }
  XmlNode Child(std::string_view name) const { return root_.ChildList().FindChild(name); }

  ScratchDir dir_;
  XmlDocument document_;
  XmlNode root_;
};

TEST_F(XmlNodeTest, BaseNameDropsThePrefixAndIsEmptyForCharacterDataAndComments) {
  XmlNode name = Child("p:name");
  EXPECT_EQ(name.BaseName(), "name");
  EXPECT_EQ(name.AttributeList().At(0).BaseName(), "lang");
  EXPECT_EQ(name.ChildList().At(0).BaseName(), "");
  EXPECT_EQ(Child("cdata").ChildList().At(0).BaseName(), "");
  EXPECT_EQ(Child("commented").ChildList().At(0).BaseName(), "");
  EXPECT_EQ(root_.ChildList().At(root_.ChildList().Size() - 1).BaseName(), "pi");
}

// As the documents always have: a picture's empty file element is a text leaf once its text, the
// picture's name, was read.
TEST_F(XmlNodeTest, ReadTextOfAnEmptyElementIsEmptyAndLeavesItAnEmptyText) {
  XmlNode empty = Child("empty");
  EXPECT_EQ(empty.ChildList().Size(), 0u);
  EXPECT_EQ(empty.ReadText(), "");
  EXPECT_EQ(empty.ViewText(), "");
  XmlNodeList children = empty.ChildList();
  ASSERT_EQ(children.Size(), 1u);
  EXPECT_EQ(children.At(0).Kind(), NodeKind::Text);
  EXPECT_EQ(children.At(0).ViewText(), "");
  EXPECT_EQ(children.At(0).BaseName(), "");
  EXPECT_EQ(children.At(0).ParentElement(), empty);
  EXPECT_EQ(empty.SharedText().Size(), 0u);
  EXPECT_EQ(children.FindChild(""), XmlNode()) << "a text is no element to be found by name";
}

TEST_F(XmlNodeTest, ReadTextGivesTheOneTextOrCDataUntrimmed) {
  EXPECT_EQ(Child("name").ReadText(), "Пётр");
  EXPECT_EQ(Child("cdata").ReadText(), " <raw> ");
}

TEST_F(XmlNodeTest, ReadTextOfAnElementWithoutASingleTextFails) {
  for (const char* name : {"mixed", "commented", "outer"}) {
    EXPECT_THAT([&] { (void)Child(name).ReadText(); },
                ThrowsMessage<XmlError>(HasSubstr(std::string("<") + name + ">")))
        << name;
  }
  EXPECT_THROW((void)root_.ReadText(), XmlError);
}

TEST_F(XmlNodeTest, ReadTextOfAnAttributeIsItsValue) {
  EXPECT_THAT(Attributes(Child("attrs")), ElementsAre("a=1", "b=", "c=x & Ё"));
}

TEST_F(XmlNodeTest, ReadAttributeTellsAbsentFromEmpty) {
  XmlNode attrs = Child("attrs");
  EXPECT_EQ(attrs.ReadAttribute("a").ToText(), "1");
  XmlValue empty = attrs.ReadAttribute("b");
  ASSERT_FALSE(empty.IsNull());
  EXPECT_EQ(empty.ToText(), "");
  EXPECT_TRUE(attrs.ReadAttribute("missing").IsNull());
  EXPECT_TRUE(attrs.ReadAttribute("A").IsNull());
  EXPECT_TRUE(Child("name").ChildList().At(0).ReadAttribute("a").IsNull());
}

TEST_F(XmlNodeTest, ListsKeepDocumentOrder) {
  EXPECT_THAT(BaseNames(root_.ChildList()),
              ElementsAre("name", "name", "Name", "empty", "cdata", "mixed", "commented", "outer",
                          "attrs", "pi"));
  EXPECT_THAT(Attributes(Child("p:name")), ElementsAre("lang=ru", "kind=given"));
  EXPECT_EQ(Child("name").ChildList().At(0).AttributeList().Size(), 0u);
}

TEST_F(XmlNodeTest, AtOutOfRangeFails) {
  XmlNodeList attributes = Child("attrs").AttributeList();
  EXPECT_EQ(attributes.At(2).BaseName(), "c");
  EXPECT_THAT([&] { (void)attributes.At(3); }, ThrowsMessage<XmlError>(HasSubstr("3")));
  EXPECT_THROW((void)Child("empty").ChildList().At(0), XmlError);
}

struct FindCase {
  std::string_view name;
  std::optional<std::string_view> text;  // the found element's text; none when nothing is found
};

class FindChildTest : public XmlNodeTest, public ::testing::WithParamInterface<FindCase> {};

TEST_P(FindChildTest, MatchesTheFullOrTheLocalNameExactly) {
  XmlNode found = root_.ChildList().FindChild(GetParam().name);
  if (GetParam().text) {
    ASSERT_FALSE(found.IsNone());
    EXPECT_EQ(found.ReadText(), *GetParam().text);
  } else {
    EXPECT_TRUE(found.IsNone());
  }
}

INSTANTIATE_TEST_SUITE_P(Table, FindChildTest,
                         ::testing::Values(FindCase{"name", "Пётр"}, FindCase{"p:name", "Пётр"},
                                           FindCase{"Name", "third"}, FindCase{"NAME", {}},
                                           FindCase{"q:name", {}}, FindCase{"p:Name", {}},
                                           FindCase{"nam", {}}, FindCase{"", {}}));

TEST_F(XmlNodeTest, FindChildSearchesAttributesByFullOrLocalName) {
  XmlNodeList attributes = Child("p:name").AttributeList();
  EXPECT_EQ(attributes.FindChild("lang").ReadText(), "ru");
  EXPECT_EQ(attributes.FindChild("p:lang").ReadText(), "ru");
  EXPECT_EQ(attributes.FindChild("kind").ReadText(), "given");
  EXPECT_TRUE(attributes.FindChild("Kind").IsNone());
}

TEST_F(XmlNodeTest, NamedFindsAnExistingChildWithoutAddingOne) {
  XmlNodeList children = root_.ChildList();
  const std::size_t size = children.Size();
  EXPECT_EQ(children.FindOrAddChild("p:name"), Child("name"));
  EXPECT_EQ(children.Size(), size);
  EXPECT_EQ(root_.ChildList().Size(), size);
}

TEST_F(XmlNodeTest, NamedAppendsAnEmptyElementWhenMissing) {
  XmlNodeList children = root_.ChildList();
  const std::size_t size = children.Size();
  XmlNode added = children.FindOrAddChild("file");
  EXPECT_EQ(added.BaseName(), "file");
  EXPECT_EQ(added.ChildList().Size(), 0u);
  EXPECT_EQ(added.ParentElement(), root_);
  EXPECT_EQ(children.Size(), size + 1);
  EXPECT_EQ(children.FindOrAddChild("file"), added);
  XmlNodeList fresh = root_.ChildList();
  EXPECT_EQ(fresh.Size(), size + 1);
  EXPECT_EQ(fresh.At(size), added);
}

TEST_F(XmlNodeTest, ParentElementIsTheNodeWhoseListHoldsThisOne) {
  XmlNode name = Child("name");
  EXPECT_EQ(name.ParentElement(), root_);
  EXPECT_EQ(name.AttributeList().At(0).ParentElement(), name);
  EXPECT_EQ(name.ChildList().At(0).ParentElement(), name);
}

TEST(XmlNodeNoneTest, ANodeThatIsNoneFails) {
  XmlNode none;
  EXPECT_TRUE(none.IsNone());
  EXPECT_EQ(none.Kind(), NodeKind::None);
  EXPECT_THROW((void)none.ReadText(), XmlError);
  EXPECT_THROW((void)none.BaseName(), XmlError);
  EXPECT_THROW((void)none.ChildList(), XmlError);
  EXPECT_THROW((void)none.ParentElement(), XmlError);
}

}  // namespace
}  // namespace tomil

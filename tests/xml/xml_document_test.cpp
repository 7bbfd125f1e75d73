#include "xml/xml_document.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/errors.h"
#include "platform/platform.h"
#include "testing/scratch_dir.h"
#include "xml/internal/xml_parse.h"

namespace tomil {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StrEq;
using ::testing::ThrowsMessage;
using tomil::testing::ScratchDir;

constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n";

// The tree below a node in one line: elements as name(children), text in quotes, CDATA as
// cdata'...', comments as !'...'. Reading does not touch the nodes.
std::string Tree(const XmlNode& node) {
  switch (node.Kind()) {
    case NodeKind::Element: {
      std::string out = std::string(node.BaseName()) + "(";
      XmlNodeList children = node.ChildList();
      for (std::size_t i = 0; i < children.Size(); ++i) {
        out += (i == 0 ? "" : " ") + Tree(children.At(i));
      }
      return out + ")";
    }
    case NodeKind::Text:
      return "'" + std::string(node.ViewText()) + "'";
    case NodeKind::CData:
      return "cdata'" + std::string(node.ViewText()) + "'";
    case NodeKind::Comment:
      return "!'" + std::string(node.ViewText()) + "'";
    case NodeKind::ProcessingInstruction:
      return "?" + std::string(node.BaseName()) + "'" + std::string(node.ViewText()) + "'";
    default:
      return "?";
  }
}

std::string TopTree(const XmlDocument& document) {
  std::string out;
  XmlNodeList top = document.TopNodes();
  for (std::size_t i = 0; i < top.Size(); ++i) out += (i == 0 ? "" : " ") + Tree(top.At(i));
  return out;
}

XmlNode Root(const XmlDocument& document) {
  XmlNodeList top = document.TopNodes();
  for (std::size_t i = 0; i < top.Size(); ++i) {
    if (top.At(i).Kind() == NodeKind::Element) return top.At(i);
  }
  return {};
}

class XmlDocumentTest : public ::testing::Test {
 protected:
  XmlDocument Parse(std::string_view bytes) {
    XmlDocument document;
    document.OpenFile(dir_.Write("source.xml", bytes));
    return document;
  }
  std::string SourcePath() const { return dir_.File("source.xml"); }

  ScratchDir dir_;
};

// ---- Parsing: white space ----

struct WhiteSpaceCase {
  const char* label;
  std::string_view source;
  std::string_view tree;  // TopTree of the parsed document
};

class WhiteSpaceTest : public XmlDocumentTest,
                       public ::testing::WithParamInterface<WhiteSpaceCase> {};

TEST_P(WhiteSpaceTest, DropsOnlyTextNodesOfWhiteSpace) {
  EXPECT_EQ(TopTree(Parse(GetParam().source)), GetParam().tree);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WhiteSpaceTest,
    ::testing::Values(
        WhiteSpaceCase{"OnlyChild", "<a>   </a>", "a()"},
        WhiteSpaceCase{"OnlyChildOfLineBreaksAndTabs", "<a>\r\n\t \r\n</a>", "a()"},
        WhiteSpaceCase{"Indentation", "<a>\r\n  <b>x</b>\r\n  <c/>\r\n</a>\r\n", "a(b('x') c())"},
        WhiteSpaceCase{"Nested", "<a><b>\t</b><c> <d> </d> </c></a>", "a(b() c(d()))"},
        WhiteSpaceCase{"BesideTextKept", "<a>\n  x y \t</a>", "a('\n  x y \t')"},
        WhiteSpaceCase{"MixedContent", "<a>one <b>two</b> three</a>",
                       "a('one ' b('two') ' three')"},
        // Between elements after a text: the case the parser's own blank rule keeps.
        WhiteSpaceCase{"BetweenElementsAfterText", "<a>one<b/> <c/>\n</a>", "a('one' b() c())"},
        WhiteSpaceCase{"BesideCData", "<a> <![CDATA[ x ]]> </a>", "a(cdata' x ')"},
        WhiteSpaceCase{"CDataOfWhiteSpaceKept", "<a><![CDATA[  \n ]]></a>", "a(cdata'  \n ')"},
        WhiteSpaceCase{"CDataMarkupKept", "<a><![CDATA[<b>&amp;</b>]]></a>",
                       "a(cdata'<b>&amp;</b>')"},
        WhiteSpaceCase{"BesideComment", "<a>\n <!-- c --> \n</a>", "a(!' c ')"},
        // With CRLF line ends, blanks that open a text right before a line end are part of it,
        // whatever the parser's chunks of character data.
        WhiteSpaceCase{"BlanksBeforeCrLfOpeningAText", "<a>  \r\nx</a>", "a('  \nx')"},
        WhiteSpaceCase{"BlanksBeforeCrLfAfterAChild", "<a><b/>  \r\nx</a>", "a(b() '  \nx')"},
        WhiteSpaceCase{"BlanksBeforeCrLfInMixedContent", "<a>one <b/> \t\r\n two</a>",
                       "a('one ' b() ' \t\n two')"},
        WhiteSpaceCase{"BlanksBeforeCrLfInBase64", "<a>  \r\nQUJD\r\nREVG  \r\n</a>",
                       "a('  \nQUJD\nREVG  \n')"},
        WhiteSpaceCase{"CrLfOnlyBetweenElementsDropped", "<a>\r\n  <b/>  \r\n\r\n<c/>\r\n</a>",
                       "a(b() c())"},
        // CDATA sections stay nodes of their own, side by side or with white space between.
        WhiteSpaceCase{"AdjacentCDataSectionsApart", "<a><![CDATA[YW]]><![CDATA[Jj]]></a>",
                       "a(cdata'YW' cdata'Jj')"},
        WhiteSpaceCase{"CDataSectionsWithBlanksBetweenApart",
                       "<a><![CDATA[YW]]> \r\n <![CDATA[Jj]]></a>", "a(cdata'YW' cdata'Jj')"},
        WhiteSpaceCase{"TopLevel", "<?xml version=\"1.0\"?>\n<!--c-->\n<a/>\n<!--d-->\n",
                       "!'c' a() !'d'"}),
    [](const auto& param_info) { return std::string(param_info.param.label); });

// ---- Parsing: encodings ----

TEST_F(XmlDocumentTest, ReadsWindows1251SourceAsUtf8) {
  // <Имя вид="Ёлка">Пётр №1</Имя> in windows-1251 bytes.
  XmlDocument document = Parse(
      "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n"
      "<\xC8\xEC\xFF \xE2\xE8\xE4=\"\xA8\xEB\xEA\xE0\">\xCF\xB8\xF2\xF0 \xB9\x31</\xC8\xEC\xFF>");
  XmlNode root = Root(document);
  EXPECT_EQ(root.BaseName(), "Имя");
  EXPECT_EQ(root.AttributeList().At(0).BaseName(), "вид");
  EXPECT_EQ(root.ReadAttribute("вид").ToText(), "Ёлка");
  EXPECT_EQ(root.ReadText(), "Пётр №1");
}

std::string Utf16(std::u16string_view text, bool big_endian) {
  std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t unit : text) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    bytes += big_endian ? std::string{high, low} : std::string{low, high};
  }
  return bytes;
}

struct ByteOrderMarkCase {
  const char* label;
  std::string bytes;
};

class ByteOrderMarkTest : public XmlDocumentTest,
                          public ::testing::WithParamInterface<ByteOrderMarkCase> {};

TEST_P(ByteOrderMarkTest, ReadsTheMarkedEncoding) {
  XmlDocument document = Parse(GetParam().bytes);
  XmlNode root = Root(document);
  EXPECT_EQ(root.BaseName(), "имя");
  EXPECT_EQ(root.ReadAttribute("а").ToText(), "中");
  EXPECT_EQ(root.ReadText(), "Пётр \U0001F600");
}

INSTANTIATE_TEST_SUITE_P(
    Table, ByteOrderMarkTest,
    ::testing::Values(ByteOrderMarkCase{"Utf8",
                                        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                        "<имя а=\"中\">Пётр \U0001F600</имя>"},
                      ByteOrderMarkCase{"Utf16LittleEndian",
                                        Utf16(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"
                                              u"<имя а=\"中\">Пётр \U0001F600</имя>",
                                              false)},
                      ByteOrderMarkCase{"Utf16BigEndian",
                                        Utf16(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"
                                              u"<имя а=\"中\">Пётр \U0001F600</имя>",
                                              true)},
                      ByteOrderMarkCase{"Utf16WithoutDeclaration",
                                        Utf16(u"<имя а=\"中\">Пётр \U0001F600</имя>", false)}),
    [](const auto& param_info) { return std::string(param_info.param.label); });

// ---- Parsing: refusals ----

struct DoctypeCase {
  const char* label;
  std::string_view source;  // "SECRET" stands for the path of a file outside the source
};

class DoctypeTest : public XmlDocumentTest, public ::testing::WithParamInterface<DoctypeCase> {};

TEST_P(DoctypeTest, IsRefusedBeforeAnythingInItIsUsed) {
  const std::string secret = dir_.Write("secret.txt", "secret-content");
  std::string source(GetParam().source);
  if (std::size_t at = source.find("SECRET"); at != std::string::npos) {
    source.replace(at, 6, "file://" + secret);
  }
  EXPECT_THAT([&] { Parse(source); },
              ThrowsMessage<XmlError>(AllOf(HasSubstr(SourcePath()), HasSubstr("DOCTYPE"),
                                            Not(HasSubstr("secret-content")))));
}

INSTANTIATE_TEST_SUITE_P(
    Table, DoctypeTest,
    ::testing::Values(
        DoctypeCase{"Bare", "<!DOCTYPE a><a/>"},
        DoctypeCase{"AfterDeclarationAndComment",
                    "<?xml version=\"1.0\"?>\n<!-- tree -->\n<!DOCTYPE a>\n<a/>"},
        DoctypeCase{"InternalEntity", "<!DOCTYPE a [<!ENTITY e \"boom\">]><a>&e;</a>"},
        DoctypeCase{"EntityExpansion",
                    "<!DOCTYPE a [<!ENTITY a0 \"xxxxxxxxxx\">"
                    "<!ENTITY a1 \"&a0;&a0;&a0;&a0;&a0;&a0;&a0;&a0;&a0;&a0;\">"
                    "<!ENTITY a2 \"&a1;&a1;&a1;&a1;&a1;&a1;&a1;&a1;&a1;&a1;\">]><a>&a2;</a>"},
        DoctypeCase{"ExternalEntity", "<!DOCTYPE a [<!ENTITY x SYSTEM \"SECRET\">]><a>&x;</a>"},
        DoctypeCase{"ExternalParameterEntity",
                    "<!DOCTYPE a [<!ENTITY % x SYSTEM \"SECRET\"> %x;]><a/>"},
        DoctypeCase{"ExternalSubset", "<!DOCTYPE a SYSTEM \"SECRET\"><a/>"}),
    [](const auto& param_info) { return std::string(param_info.param.label); });

std::string Nested(int depth) {
  std::string source;
  for (int i = 0; i < depth; ++i) source += "<e>";
  source += "deep";
  for (int i = 0; i < depth; ++i) source += "</e>";
  return source;
}

TEST_F(XmlDocumentTest, AcceptsNestingUpToTheLimit) {
  XmlDocument document = Parse(Nested(kMaxNestingDepth));
  XmlNode node = Root(document);
  for (int level = 1; level < kMaxNestingDepth; ++level) node = node.ChildList().At(0);
  EXPECT_EQ(node.ReadText(), "deep");
}

struct LimitCase {
  const char* label;
  std::string source;
  std::string reason;  // after the path
};

// An element one level deeper than the limit, or with one attribute more: alone on line 3, and
// named unlike the elements around it, so that the message is seen to name that one.
std::string OneLevelTooDeep() {
  std::string source = "<a>\n";
  for (int level = 2; level <= kMaxNestingDepth; ++level) source += "<e>";
  source += "\n<deep/>\n";
  for (int level = 2; level <= kMaxNestingDepth; ++level) source += "</e>";
  return source + "</a>";
}

std::string OneAttributeTooMany() {
  std::string attributes;
  for (int i = 0; i <= kMaxAttributes; ++i) attributes += " a" + std::to_string(i) + "=\"v\"";
  return "<a>\n<e/>\n<crowded" + attributes + "/>\n<e/></a>";
}

class LimitTest : public XmlDocumentTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(LimitTest, RefusesTheSourceNamingTheElementAndItsLine) {
  EXPECT_THAT([&] { Parse(GetParam().source); },
              ThrowsMessage<XmlError>(HasSubstr(SourcePath() + ": " + GetParam().reason)));
}

INSTANTIATE_TEST_SUITE_P(
    Table, LimitTest,
    ::testing::Values(LimitCase{"NestingBeyondTheLimit", OneLevelTooDeep(),
                                "line 3: <deep> is nested deeper than " +
                                    std::to_string(kMaxNestingDepth) + " levels"},
                      LimitCase{"AttributesBeyondTheLimit", OneAttributeTooMany(),
                                "line 3: <crowded> has more than " +
                                    std::to_string(kMaxAttributes) +
                                    " attributes and namespace declarations"}),
    [](const auto& param_info) { return std::string(param_info.param.label); });

TEST_F(XmlDocumentTest, ReadsATextOfMoreThanTenMillionBytes) {
  std::string picture;
  for (int i = 0; picture.size() < 12'000'000; ++i) picture += "QUJD" + std::to_string(i % 10);
  XmlDocument document = Parse("<photo b64=\"T\">" + picture + "</photo>");
  EXPECT_EQ(Root(document).ReadText(), picture);
}

// The whole reason after the file's name: where (line and column) and what, in our words for the
// failures people meet, in libxml2's for the rarer ones.
struct ParseErrorCase {
  const char* label;
  std::string source;
  std::string reason;
};
void PrintTo(const ParseErrorCase& c, std::ostream* out) { *out << c.label; }

std::string WithUndefinedByteOnLine(int line) {
  std::string source = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<a>\n";
  for (int i = 3; i < line; ++i) source += "<b>\xE8\xEC\xFF</b>\n";
  return source + "\x98</a>\n";
}

class ParseErrorTest : public XmlDocumentTest,
                       public ::testing::WithParamInterface<ParseErrorCase> {};

TEST_P(ParseErrorTest, NamesTheFileThePlaceAndTheReason) {
  EXPECT_THAT(
      [&] { Parse(GetParam().source); },
      ThrowsMessage<XmlError>(StrEq("cannot read " + SourcePath() + ": " + GetParam().reason)));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ParseErrorTest,
    ::testing::Values(
        ParseErrorCase{"MismatchedEndTag", "<a>\n<b>\n</a>\n",
                       "line 3, column 5: the element <b> of line 2 is closed by </a>"},
        ParseErrorCase{"UnquotedAttribute", "<a>\n\n<b x=1/></a>",
                       "line 3, column 6: the XML is not well-formed here"},
        ParseErrorCase{"SecondRoot", "<a/>\n<b/>\n",
                       "line 2, column 1: more follows the end of the document's root element"},
        ParseErrorCase{"CutShort", "<a>\n<b/>\n",
                       "line 3, column 1: the document ends before the element <a> of line 1 is "
                       "closed"},
        ParseErrorCase{"Empty", "", "line 1, column 1: the document holds no element"},
        ParseErrorCase{
            "BadUtf8", "<a>\n\xC3\x28</a>",
            "line 2, column 1: bytes that are not valid UTF-8, from 0xC3 0x28 0x3C 0x2F on"},
        // 0x98 is the one byte that windows-1251 leaves undefined.
        ParseErrorCase{"UndefinedWindows1251Byte",
                       "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<a>\n\x98</a>",
                       "line 3, column 1: bytes that its declared encoding does not define, from "
                       "0x98 0x3C 0x2F 0x61 on"},
        // Far in, after the first blocks of the source have been decoded and read.
        ParseErrorCase{"UndefinedWindows1251ByteFarIn", WithUndefinedByteOnLine(3003),
                       "line 3003, column 1: bytes that its declared encoding does not define, "
                       "from 0x98 0x3C 0x2F 0x61 on"},
        ParseErrorCase{"UnsupportedEncoding",
                       "<?xml version=\"1.0\" encoding=\"x-unknown\"?>\n<a/>",
                       "line 1, column 41: its encoding x-unknown is not supported"},
        ParseErrorCase{"BareAmpersand", "<a>\nAT&T</a>",
                       "line 2, column 5: an & that starts no entity reference (an & in text is "
                       "written &amp;)"},
        ParseErrorCase{"ControlCharacter", "<a>\n\x01</a>",
                       "line 2, column 1: the character U+0001, which XML does not allow"},
        ParseErrorCase{"RareInLibxml2sWords", "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<a/>",
                       "line 1, column 38: Document labelled UTF-16 but has UTF-8 content"}),
    [](const auto& param_info) { return std::string(param_info.param.label); });

TEST_F(XmlDocumentTest, MissingFileFailsNamingItAndTheReason) {
  const std::string path = dir_.File("missing.xml");
  XmlDocument document;
  EXPECT_THAT(
      [&] { document.OpenFile(path); },
      ThrowsMessage<XmlError>(AllOf(HasSubstr(path), HasSubstr(platform::ErrorText(ENOENT)))));
  EXPECT_THROW(document.TopNodes(), XmlError);
}

TEST_F(XmlDocumentTest, FolderAsSourceFailsNamingItAndTheReason) {
  const std::string path = dir_.Path().string();
  XmlDocument document;
  EXPECT_THAT(
      [&] { document.OpenFile(path); },
      ThrowsMessage<XmlError>(AllOf(HasSubstr(path), HasSubstr(platform::ErrorText(EISDIR)))));
}

// Running out of memory while the store is built is told in words, naming the file, like any other
// failure of the parse; the callback of ended elements stands in for the store's growth.
TEST_F(XmlDocumentTest, OutOfMemoryWhileReadingIsToldInWords) {
  dir_.Write("source.xml", "<a><b/></a>");
  const ElementEnded out_of_memory = [](const std::shared_ptr<const SourceStore>&,
                                        SourceStore::Index) { throw std::bad_alloc(); };
  XmlDocument document;
  EXPECT_THAT([&] { document.OpenFile(SourcePath(), {}, out_of_memory); },
              ThrowsMessage<XmlError>(StrEq("cannot read " + SourcePath() + ": out of memory")));
  EXPECT_THROW(document.TopNodes(), XmlError);
}

// A stop asked for while the source is read ends the parse with Interrupted within the piece
// being read, not at the end of the file.
TEST_F(XmlDocumentTest, StopWhileReadingEndsTheParseThere) {
  std::string source = "<a>";
  while (source.size() < (8u << 20)) source += "<b>text</b>\n";
  dir_.Write("source.xml", source + "</a>");
  std::atomic<bool> stop{false};
  std::uint64_t last_read = 0;
  const ReadProgress progress = [&](std::uint64_t read, std::uint64_t) {
    last_read = read;
    if (read >= (1u << 20)) stop = true;
  };
  XmlDocument document;
  EXPECT_THROW(document.OpenFile(SourcePath(), progress, {}, &stop), Interrupted);
  EXPECT_LT(last_read, 2u << 20);
  EXPECT_THROW(document.TopNodes(), XmlError);
}

// ---- Reading ----

TEST_F(XmlDocumentTest, NamesAreKnownWithAndWithoutTheirPrefix) {
  XmlDocument document =
      Parse("<a xmlns:p=\"urn:p\" p:x=\"1\" xml:lang=\"ru\" y=\"2\"><p:b/><c/></a>");
  const XmlNode root = Root(document);
  XmlNodeList attributes = root.AttributeList();
  ASSERT_EQ(attributes.Size(), 3u);  // the declaration is no attribute
  EXPECT_EQ(attributes.At(0).BaseName(), "x");
  EXPECT_EQ(attributes.At(1).BaseName(), "lang");
  EXPECT_EQ(attributes.FindChild("p:x"), attributes.At(0));
  EXPECT_EQ(attributes.FindChild("xml:lang"), attributes.At(1));
  EXPECT_EQ(root.ReadAttribute("lang").ToText(), "ru");
  XmlNodeList children = root.ChildList();
  EXPECT_EQ(children.At(0).BaseName(), "b");
  EXPECT_EQ(children.FindChild("p:b"), children.At(0));
  EXPECT_EQ(children.FindChild("c"), children.At(1));
}

TEST_F(XmlDocumentTest, AnUndeclaredPrefixIsRefused) {
  EXPECT_THAT([&] { Parse("<a>\n<q:b/></a>"); },
              ThrowsMessage<XmlError>(AllOf(HasSubstr("line 2"), HasSubstr("q"))));
}

TEST_F(XmlDocumentTest, ReadsReferencesInTextAndAttributeValues) {
  XmlDocument document =
      Parse("<a v=\"&amp;&#38;&lt;&#x41;&quot;&#10;\t\">&amp;&#38;&lt;&#x41;</a>");
  const XmlNode root = Root(document);
  // A literal tab or line end in an attribute value reads as a blank; a reference keeps it.
  EXPECT_EQ(root.ReadAttribute("v").ToText(), "&&<A\"\n ");
  EXPECT_EQ(root.ReadText(), "&&<A");
}

TEST_F(XmlDocumentTest, ProcessingInstructionsAndCommentsAreNodesInOrder) {
  XmlDocument document = Parse("<?top a?><a><?pi?><!--c--><?x y z?></a>");
  EXPECT_EQ(TopTree(document), "?top'a' a(?pi'' !'c' ?x'y z')");
}

// But for the empty text that reading an empty element's text leaves in it.
TEST_F(XmlDocumentTest, ReadingChangesNothingElse) {
  XmlDocument document = Parse("<a><b/><c>x</c><d><e/>y</d></a>");
  XmlNodeList children = Root(document).ChildList();
  EXPECT_EQ(children.At(0).ReadText(), "");
  EXPECT_EQ(children.At(1).ViewText(), "x");
  EXPECT_THROW(children.At(2).ReadText(), XmlError);
  EXPECT_EQ(TopTree(document), "a(b('') c('x') d(e() 'y'))");
  EXPECT_EQ(document.AddedCount(), 1u);
}

TEST_F(XmlDocumentTest, NamedAddsAnEmptyElementThatLaterListsShow) {
  XmlDocument document = Parse("<a><photo/><file>n.jpg</file></a><!-- after -->");
  const XmlNode root = Root(document);
  XmlNodeList children = root.ChildList();
  EXPECT_EQ(children.FindOrAddChild("file").ReadText(), "n.jpg");
  const XmlNode added = children.FindOrAddChild("name");
  EXPECT_EQ(children.Size(), 3u);
  EXPECT_EQ(added.ParentElement(), root);
  EXPECT_EQ(added.ReadText(), "");
  EXPECT_EQ(children.FindOrAddChild("name"), added);
  EXPECT_EQ(TopTree(document), "a(photo() file('n.jpg') name('')) !' after '");
  // An added element takes additions of its own.
  added.ChildList().FindOrAddChild("inner");
  EXPECT_EQ(TopTree(document), "a(photo() file('n.jpg') name('' inner())) !' after '");
  EXPECT_THROW(root.AttributeList().FindOrAddChild("x"), XmlError);
}

TEST_F(XmlDocumentTest, PositionsBeyondTheListFail) {
  XmlDocument document = Parse("<a x=\"1\"><b/></a>");
  const XmlNode root = Root(document);
  EXPECT_THAT([&] { root.ChildList().At(1); },
              ThrowsMessage<XmlError>(HasSubstr("beyond the 1 child nodes of <a>")));
  EXPECT_THROW(root.AttributeList().At(1), XmlError);
  EXPECT_THROW(XmlNode().BaseName(), XmlError);
  EXPECT_EQ(XmlNode().Kind(), NodeKind::None);
}

// Where two long strings first differ, with a little of both from there; empty when they are equal.
std::string FirstDifference(const std::string& a, const std::string& b) {
  const auto [in_a, in_b] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  if (in_a == a.end() && in_b == b.end()) return {};
  const std::size_t at = static_cast<std::size_t>(in_a - a.begin());
  return "at " + std::to_string(at) + ": \"" + a.substr(at, 60) + "\" against \"" +
         b.substr(at, 60) + "\"";
}

// A large source reads back node for node, whatever the size of each node: past the store's
// first pages, a holder with more children than a byte counts, texts longer than a node holds in
// itself, and an attribute value larger than a whole page.
TEST_F(XmlDocumentTest, EveryNodeReadsBackAcrossTheStoresPages) {
  constexpr int kPersons = 100'000;
  const std::string note(5000, 'n');
  const std::string wide(5 << 20, 'w');
  std::string source = "<list>";
  std::string expected = "list(";
  for (int k = 0; k < kPersons; ++k) {
    const std::string id = std::to_string(k);
    source += "<p id=\"" + id + "\"><name>\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD " + id + "</name><e/>";
    expected += std::string(k == 0 ? "" : " ") + "p(name('\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD " + id +
                "') e()";
    if (k % 10'000 == 5) {
      source +=
          "<note>" + note + "</note><![CDATA[" + note + "]]><!--" + id + "--><?t " + id + "?>";
      expected += " note('" + note + "') cdata'" + note + "' !'" + id + "' ?t'" + id + "'";
    }
    if (k == kPersons / 2) {
      source += "<wide v=\"" + wide + "\">after</wide>";
      expected += " wide('after')";
    }
    source += "</p>";
    expected += ")";
  }
  source += "</list>";
  expected += ")";

  XmlDocument document = Parse(source);
  EXPECT_EQ(FirstDifference(TopTree(document), expected), "");
  XmlNodeList persons = Root(document).ChildList();
  ASSERT_EQ(persons.Size(), static_cast<std::size_t>(kPersons));
  for (const int k : {0, 255, kPersons / 2, kPersons - 1}) {
    XmlNode person = persons.At(static_cast<std::size_t>(k));
    EXPECT_EQ(person.ReadAttribute("id").ToText(), std::to_string(k));
    const XmlNode text = person.ChildList().At(0).ChildList().At(0);
    EXPECT_EQ(text.ParentElement().ParentElement(), person);
    EXPECT_EQ(person.ParentElement(), Root(document));
  }
  XmlNode wide_element = persons.At(kPersons / 2).ChildList().FindChild("wide");
  EXPECT_TRUE(wide_element.ReadAttribute("v").ToText() == wide);
}

TEST_F(XmlDocumentTest, TheStoreOutlivesItsDocument) {
  XmlDocument document = Parse("<a>text</a>");
  const std::string_view text = Root(document).ViewText();
  const std::shared_ptr<const SourceStore> store = document.Store();
  document.Close();
  EXPECT_EQ(text, "text");  // still held by the store
  EXPECT_THROW(document.TopNodes(), XmlError);
}

// ---- Long picture texts stay in the source ----

// Base64 text of about 6,000 characters in lines of 76, each ended by line_end.
std::string LongBase64(std::string_view line_end) {
  std::string text;
  for (int line = 0; line < 80; ++line) {
    for (int k = 0; k < 19; ++k) text += "QUJD";
    text += line_end;
  }
  return text;
}

bool AnyTextInSource(const SourceStore& store, SourceStore::Index node = SourceStore::kDocument) {
  if (store.InSource(node)) return true;
  SourceStore::Index child = store.FirstChild(node);
  for (std::uint32_t k = 0; k < store.ChildCount(node); ++k, child = store.NextSibling(child)) {
    if (AnyTextInSource(store, child)) return true;
  }
  return false;
}

struct PictureTextCase {
  const char* label;
  std::string source;
  std::string text;  // the picture's text as the parser delivers it
  bool in_source;
};

class PictureTextTest : public XmlDocumentTest,
                        public ::testing::WithParamInterface<PictureTextCase> {};

// Whether a text stays in the source or not, every way of reading it gives the parsed text.
TEST_P(PictureTextTest, ReadsTheParsedTextWhereverItStays) {
  XmlDocument document = Parse(GetParam().source);
  EXPECT_EQ(AnyTextInSource(*document.Store()), GetParam().in_source);
  const XmlNode photo = Root(document).ChildList().FindOrAddChild("photo");
  std::string buffer;
  EXPECT_EQ(photo.SharedText().Read(buffer), GetParam().text);
  EXPECT_EQ(photo.ChildList().At(0).ReadText(), GetParam().text);
  EXPECT_EQ(photo.ReadText(), GetParam().text);
}

const std::string kCyrillicName = "<name>\xC8\xE2\xE0\xED</name>";  // windows-1251
const std::string kLf = LongBase64("\n");

// ASCII as UTF-16LE after its byte order mark.
std::string Utf16(std::string_view ascii) {
  std::string wide = "\xFF\xFE";
  for (const char c : ascii) wide += std::string{c, '\0'};
  return wide;
}

INSTANTIATE_TEST_SUITE_P(
    Table, PictureTextTest,
    ::testing::Values(
        PictureTextCase{"Windows1251AfterCyrillic",
                        std::string(kDeclaration) + "<r>" + kCyrillicName + "<photo b64=\"T\">" +
                            kLf + "</photo></r>",
                        kLf, true},
        PictureTextCase{"CrLfLineEnds",
                        std::string(kDeclaration) + "<r>" + kCyrillicName +
                            "<photo b64=\"T\">\r\n" + LongBase64("\r\n") + "</photo></r>",
                        "\n" + kLf, true},
        PictureTextCase{
            "Utf8WithByteOrderMark",
            "\xEF\xBB\xBF<r><name>\xD0\x98\xD0\xB2</name><photo b64=\"T\">" + kLf + "</photo></r>",
            kLf, true},
        PictureTextCase{"ReferenceInside",
                        std::string(kDeclaration) + "<r><photo b64=\"T\">" + kLf + "&#65;" + kLf +
                            "</photo></r>",
                        kLf + "A" + kLf, false},
        PictureTextCase{"LoneCarriageReturn",
                        "<r><photo b64=\"T\">" + kLf + "\r" + kLf + "</photo></r>",
                        kLf + "\n" + kLf, false},
        PictureTextCase{"Short", "<r><photo b64=\"T\">QUJD\r\nREVG</photo></r>", "QUJD\nREVG",
                        false},
        PictureTextCase{"NotMarkedAsPicture",
                        "<r><photo b64=\"T\" kind=\"scan\">" + kLf + "</photo></r>", kLf, false},
        PictureTextCase{"Utf8Declared",
                        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<r><name>\xD0\x98</name>"
                        "<photo b64=\"T\">" +
                            kLf + "</photo></r>",
                        kLf, true},
        PictureTextCase{"Utf16", Utf16("<r><photo b64=\"T\">" + kLf + "</photo></r>"), kLf, false},
        // Every single-byte code page counts one character for each byte, as windows-1251 does.
        PictureTextCase{"Koi8RAfterCyrillic",
                        "<?xml version=\"1.0\" encoding=\"KOI8-R\"?><r><name>\xE9\xD7\xC1\xCE"
                        "</name><photo b64=\"T\">" +
                            kLf + "</photo></r>",
                        kLf, true}),
    [](const auto& param_info) { return std::string(param_info.param.label); });

// Each parse counts the bytes of its own source, on whatever thread it runs: sources whose
// pictures sit at different places, read at the same time, all keep their pictures in the source.
TEST_F(XmlDocumentTest, ParsesOnSeveralThreadsEachPlaceTheirOwnPictures) {
  constexpr int kThreads = 4;
  std::vector<std::string> paths;
  for (int k = 0; k < kThreads; ++k) {
    const std::string name(static_cast<std::size_t>(1 + 3000 * k), '\xC8');
    paths.push_back(dir_.Write("source" + std::to_string(k) + ".xml",
                               std::string(kDeclaration) + "<r><name>" + name +
                                   "</name><photo b64=\"T\">" + kLf + "</photo></r>"));
  }
  std::vector<int> placed(kThreads, 0);
  std::vector<std::thread> threads;
  for (int k = 0; k < kThreads; ++k) {
    threads.emplace_back([&, k] {
      for (int round = 0; round < 20; ++round) {
        XmlDocument document;
        document.OpenFile(paths[static_cast<std::size_t>(k)]);
        const bool right = Root(document).ChildList().FindOrAddChild("photo").ReadText() == kLf;
        placed[static_cast<std::size_t>(k)] += AnyTextInSource(*document.Store()) && right;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_THAT(placed, ::testing::Each(20));
}

// The text of a preview, an element that needs no attribute to be a picture.
TEST_F(XmlDocumentTest, PreviewTextStaysInTheSource) {
  XmlDocument document = Parse("<r><preview>" + kLf + "</preview></r>");
  EXPECT_TRUE(AnyTextInSource(*document.Store()));
  EXPECT_EQ(Root(document).ChildList().FindOrAddChild("preview").ReadText(), kLf);
}

// The source is read in blocks of 256 KB: a CR LF whose CR ends one block and whose LF starts the
// next is a line end like any other.
TEST_F(XmlDocumentTest, LineEndAcrossTwoReadingBlocksStaysInTheSource) {
  constexpr std::size_t kBlock = 256 << 10;
  std::string text;
  std::string parsed;
  while (text.size() < kBlock + 4096) {
    text += std::string(76, 'A') + "\r\n";
    parsed += std::string(76, 'A') + "\n";
  }
  std::string source;
  for (std::size_t pad = 0; pad < 78 && (source.size() < kBlock || source[kBlock - 1] != '\r');
       ++pad) {
    source = "<!--" + std::string(pad, 'x') + "--><r><photo b64=\"T\">" + text + "</photo></r>";
  }
  ASSERT_EQ(source.substr(kBlock - 1, 2), "\r\n");
  XmlDocument document = Parse(source);
  EXPECT_TRUE(AnyTextInSource(*document.Store()));
  EXPECT_EQ(Root(document).ChildList().FindOrAddChild("photo").ReadText(), parsed);
}

// The source goes to the parser in pieces (here of 4,000 bytes, so that a few end inside the
// text), and a piece may end a few bytes early so as not to end next to a line break: shifted by
// every amount within a line, a text of CR LF lines, with runs of empty lines longer than what a
// piece gives back, still arrives whole and stays in the source.
TEST_F(XmlDocumentTest, TextOfLineBreaksAtEveryShiftArrivesWhole) {
  std::string text;
  std::string parsed;
  for (int line = 0; line < 200; ++line) {
    const int empty = line % 25 == 12 ? 12 : 0;
    for (int k = 0; k < empty; ++k) text += "\r\n";
    parsed += std::string(static_cast<std::size_t>(empty), '\n');
    text += std::string(76, static_cast<char>('A' + line % 26)) + "\r\n";
    parsed += std::string(76, static_cast<char>('A' + line % 26)) + "\n";
  }
  for (std::size_t pad = 0; pad < 80; ++pad) {
    SCOPED_TRACE(pad);
    dir_.Write("source.xml",
               "<!--" + std::string(pad, 'x') + "--><r><photo b64=\"T\">" + text + "</photo></r>");
    const std::shared_ptr<const SourceStore> store =
        xml_internal::ParseFile(SourcePath(), {}, {}, nullptr, Env::Default(), 4000);
    EXPECT_TRUE(AnyTextInSource(*store));
    const SourceStore::Index root = store->NextSibling(store->FirstChild(SourceStore::kDocument));
    EXPECT_EQ(store->Text(store->FirstChild(store->FirstChild(root))), parsed);
  }
}

// A text that stays in the source is read again from there: once the file no longer holds it,
// reading it fails naming the file, and nothing else is taken for it.
TEST_F(XmlDocumentTest, TextInAChangedSourceFailsToBeRead) {
  const std::string source = "<r><photo b64=\"T\">" + kLf + "</photo></r>";
  for (const bool truncated : {false, true}) {
    SCOPED_TRACE(truncated ? "truncated" : "overwritten");
    XmlDocument document = Parse(source);
    const StoreText text = Root(document).ChildList().FindOrAddChild("photo").SharedText();
    if (truncated) {
      std::filesystem::resize_file(SourcePath(), source.size() / 2);
    } else {
      std::fstream file(SourcePath(), std::ios::in | std::ios::out | std::ios::binary);
      file.seekp(static_cast<std::streamoff>(source.find("QUJD")));
      file.write("QUJE", 4);
    }
    std::string buffer;
    EXPECT_THAT([&] { text.Read(buffer); },
                ThrowsMessage<SourceChanged>(AllOf(HasSubstr(SourcePath()), HasSubstr("changed"))));
    EXPECT_THROW(Root(document).ChildList().FindOrAddChild("photo").ReadText(), SourceChanged);
  }
}

}  // namespace
}  // namespace tomil

#include "support/xml_document.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "support/atomic_file.h"
#include "support/errors.h"
#include "testing/scratch_dir.h"

namespace tomil {
namespace {

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::ThrowsMessage;
using tomil::testing::ReadFile;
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

std::vector<std::string> Entries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class XmlDocumentTest : public ::testing::Test {
 protected:
  XmlDocument Parse(std::string_view bytes) {
    XmlDocument document;
    document.OpenFile(dir_.Write("source.xml", bytes));
    return document;
  }
  std::string SourcePath() const { return dir_.File("source.xml"); }

  // Saves into out.xml and hands back the bytes on disk.
  std::string Save(const XmlDocument& document) {
    const std::string path = dir_.File("out.xml");
    document.SaveAs(path);
    return ReadFile(path);
  }

  // A new document with the declaration that every output carries.
  static XmlDocument NewOutput() {
    XmlDocument document;
    document.CreateDocument("1.0");
    document.DeclareEncoding("windows-1251");
    return document;
  }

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

TEST_F(XmlDocumentTest, RefusesNestingBeyondTheLimit) {
  EXPECT_THAT([&] { Parse(Nested(kMaxNestingDepth + 1)); },
              ThrowsMessage<XmlError>(AllOf(HasSubstr(SourcePath()), HasSubstr("nested"),
                                            HasSubstr(std::to_string(kMaxNestingDepth)))));
}

TEST_F(XmlDocumentTest, ReadsATextOfMoreThanTenMillionBytes) {
  std::string picture;
  for (int i = 0; picture.size() < 12'000'000; ++i) picture += "QUJD" + std::to_string(i % 10);
  XmlDocument document = Parse("<photo b64=\"T\">" + picture + "</photo>");
  EXPECT_EQ(Root(document).ReadText(), picture);
}

struct ParseErrorCase {
  const char* label;
  std::string source;
  int line;
};

std::string WithUndefinedByteOnLine(int line) {
  std::string source = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<a>\n";
  for (int i = 3; i < line; ++i) source += "<b>\xE8\xEC\xFF</b>\n";
  return source + "\x98</a>\n";
}

class ParseErrorTest : public XmlDocumentTest,
                       public ::testing::WithParamInterface<ParseErrorCase> {};

TEST_P(ParseErrorTest, NamesTheFileAndTheLine) {
  EXPECT_THAT([&] { Parse(GetParam().source); },
              ThrowsMessage<XmlError>(AllOf(HasSubstr(SourcePath()),
                                            HasSubstr("line " + std::to_string(GetParam().line)))));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ParseErrorTest,
    ::testing::Values(
        ParseErrorCase{"MismatchedEndTag", "<a>\n<b>\n</a>\n", 3},
        ParseErrorCase{"UnquotedAttribute", "<a>\n\n<b x=1/></a>", 3},
        ParseErrorCase{"SecondRoot", "<a/>\n<b/>\n", 2},
        ParseErrorCase{"Unclosed", "<a>\n<b/>\n", 3}, ParseErrorCase{"Empty", "", 1},
        ParseErrorCase{"BadUtf8", "<a>\n\xC3\x28</a>", 2},
        // 0x98 is the one byte that windows-1251 leaves undefined.
        ParseErrorCase{"UndefinedWindows1251Byte",
                       "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<a>\n\x98</a>", 3},
        // Far in, after the first blocks of the source have been decoded and read.
        ParseErrorCase{"UndefinedWindows1251ByteFarIn", WithUndefinedByteOnLine(3003), 3003}),
    [](const auto& param_info) { return std::string(param_info.param.label); });

TEST_F(XmlDocumentTest, MissingFileFailsNamingItAndTheReason) {
  const std::string path = dir_.File("missing.xml");
  XmlDocument document;
  EXPECT_THAT([&] { document.OpenFile(path); },
              ThrowsMessage<XmlError>(AllOf(HasSubstr(path), HasSubstr(std::strerror(ENOENT)))));
  EXPECT_FALSE(document.IsOpen());
}

TEST_F(XmlDocumentTest, FolderAsSourceFailsNamingItAndTheReason) {
  const std::string path = dir_.Path().string();
  XmlDocument document;
  EXPECT_THAT([&] { document.OpenFile(path); },
              ThrowsMessage<XmlError>(AllOf(HasSubstr(path), HasSubstr(std::strerror(EISDIR)))));
}

// ---- Saving ----

TEST_F(XmlDocumentTest, SavesWindows1251WithReferencesForWhatItCannotHold) {
  XmlDocument document = NewOutput();
  XmlNode r = document.AddTopElement("r");
  r.WriteAttribute("имя", "Пётр 中 \U0001F600 \"<&>\"");
  r.AppendElement("текст").WriteText("Ёж №1 中 \U0001F600 <&>");
  r.AppendElement("пусто");
  EXPECT_EQ(Save(document),
            std::string(kDeclaration) +
                "<r \xE8\xEC\xFF=\"\xCF\xB8\xF2\xF0 &#20013; &#128512; &quot;&lt;&amp;&gt;&quot;\">"
                "<\xF2\xE5\xEA\xF1\xF2>\xA8\xE6 \xB9\x31 &#20013; &#128512; &lt;&amp;&gt;"
                "</\xF2\xE5\xEA\xF1\xF2><\xEF\xF3\xF1\xF2\xEE/></r>\n");
}

TEST_F(XmlDocumentTest, SavesAParsedTreeWithoutAddingIndentation) {
  XmlDocument document = Parse("<a>\n  <b>x</b>\n  <c> y </c>\n</a>");
  document.DeclareEncoding("windows-1251");
  EXPECT_EQ(Save(document), std::string(kDeclaration) + "<a><b>x</b><c> y </c></a>\n");
}

TEST_F(XmlDocumentTest, DeclareEncodingReplacesTheSourceDeclarationKeepingStandalone) {
  XmlDocument document =
      Parse("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><a>Ё</a>");
  document.DeclareEncoding("windows-1251");
  EXPECT_EQ(Save(document),
            "<?xml version=\"1.0\" encoding=\"windows-1251\" standalone=\"yes\"?>\n<a>\xA8</a>\n");
}

TEST_F(XmlDocumentTest, StartEmptyGivesAnOpenDocumentWithoutNodes) {
  XmlDocument document;
  EXPECT_FALSE(document.IsOpen());
  document.StartEmpty();
  EXPECT_TRUE(document.IsOpen());
  EXPECT_EQ(document.TopNodes().Size(), 0u);
  document.DeclareEncoding("windows-1251");
  document.AddTopElement("tomilrecord").AppendElement("Pers");
  EXPECT_EQ(Save(document), std::string(kDeclaration) + "<tomilrecord><Pers/></tomilrecord>\n");
}

struct RefusedNameCase {
  const char* label;
  std::string name;
  std::function<void(XmlDocument&, XmlNode&, const std::string&)> create;
};

class RefusedNameTest : public XmlDocumentTest,
                        public ::testing::WithParamInterface<RefusedNameCase> {};

// A name with a character the code page lacks would be written as a character reference, which
// is no name at all, and libxml2 writes an empty name or one with a blank as it is: such names
// must be stopped where they enter the document.
TEST_P(RefusedNameTest, IsRefusedWhenCreatedAndNeverWritten) {
  XmlDocument document = NewOutput();
  XmlNode r = document.AddTopElement("r");
  r.WriteAttribute("id", "7");
  EXPECT_THAT([&] { GetParam().create(document, r, GetParam().name); },
              ThrowsMessage<XmlError>(HasSubstr('"' + GetParam().name + '"')));
  EXPECT_EQ(Save(document), std::string(kDeclaration) + "<r id=\"7\"/>\n");
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedNameTest,
    ::testing::Values(
        RefusedNameCase{
            "TopElement", "中",
            [](XmlDocument& d, XmlNode&, const std::string& name) { d.AddTopElement(name); }},
        RefusedNameCase{
            "EmptyElementName", "",
            [](XmlDocument&, XmlNode& r, const std::string& name) { r.AppendElement(name); }},
        RefusedNameCase{
            "ElementNameWithBlank", "a b",
            [](XmlDocument&, XmlNode& r, const std::string& name) { r.AppendElement(name); }},
        RefusedNameCase{
            "EmptyAttributeName", "",
            [](XmlDocument&, XmlNode& r, const std::string& name) { r.WriteAttribute(name, "x"); }},
        RefusedNameCase{
            "ChildElement", "имя\U0001F600",
            [](XmlDocument&, XmlNode& r, const std::string& name) { r.AppendElement(name); }},
        RefusedNameCase{
            "NamedChild", "中",
            [](XmlDocument&, XmlNode& r, const std::string& name) { r.ChildList().Named(name); }},
        RefusedNameCase{"MadeElement", "é",
                        [](XmlDocument& d, XmlNode&, const std::string& name) {
                          XmlNodeList top = d.TopNodes();
                          top.InsertAt(top.Size(),
                                       d.MakeNode(XmlDocument::MakeKind::Element, name));
                        }},
        RefusedNameCase{
            "Attribute", "中",
            [](XmlDocument&, XmlNode& r, const std::string& name) { r.WriteAttribute(name, "x"); }},
        RefusedNameCase{
            "IntegerAttribute", "x\U0001F600",
            [](XmlDocument&, XmlNode& r, const std::string& name) { r.WriteAttribute(name, 1); }},
        RefusedNameCase{"ProcessingInstruction", "中",
                        [](XmlDocument&, XmlNode& r, const std::string& name) {
                          r.AppendProcessingInstruction(name, "x");
                        }}),
    [](const auto& param_info) { return std::string(param_info.param.label); });

TEST_F(XmlDocumentTest, SaveAsReplacesALongerFileLeavingNoTemporary) {
  const std::string path = dir_.Write("7.xml", std::string(100'000, 'x'));
  XmlDocument document = NewOutput();
  document.AddTopElement("r");
  document.SaveAs(path);
  EXPECT_EQ(ReadFile(path), std::string(kDeclaration) + "<r/>\n");
  EXPECT_THAT(Entries(dir_.Path()), ElementsAre("7.xml"));
}

TEST_F(XmlDocumentTest, SaveAsIntoAMissingFolderFailsNamingThePath) {
  const std::string path = dir_.File("temp/7.xml");
  XmlDocument document = NewOutput();
  document.AddTopElement("r");
  EXPECT_THAT([&] { document.SaveAs(path); }, ThrowsMessage<FileError>(HasSubstr(path)));
  EXPECT_THAT(Entries(dir_.Path()), IsEmpty());
}

// Every write fails as on a full disk.
class FullFileSystem : public FileSystem {
 public:
  long Write(int, const void*, std::size_t) override {
    errno = ENOSPC;
    return -1;
  }
};

TEST_F(XmlDocumentTest, FailedWriteKeepsTheEarlierFile) {
  const std::string path = dir_.Write("7.xml", "earlier");
  XmlDocument document = NewOutput();
  document.AddTopElement("r").WriteText(std::string(200'000, 'x'));
  FullFileSystem full;
  ScopedFileSystem scope(full);
  EXPECT_THAT([&] { document.SaveAs(path); },
              ThrowsMessage<FileError>(AllOf(HasSubstr(path), HasSubstr(std::strerror(ENOSPC)))));
  EXPECT_EQ(ReadFile(path), "earlier");
  EXPECT_THAT(Entries(dir_.Path()), ElementsAre("7.xml"));
}

TEST_F(XmlDocumentTest, OperationsOnADocumentNotOpenFail) {
  XmlDocument document;
  EXPECT_THROW(document.TopNodes(), XmlError);
  EXPECT_THROW(document.AddTopElement("r"), XmlError);
  EXPECT_THROW(document.SaveAs(dir_.File("out.xml")), XmlError);
  EXPECT_THAT(Entries(dir_.Path()), IsEmpty());
}

// ---- Building the person document's outline ----

TEST_F(XmlDocumentTest, BuildsThePersonDocumentOutline) {
  XmlDocument document = NewOutput();
  XmlNodeList top = document.TopNodes();
  EXPECT_EQ(top.Size(), 0u);
  top.InsertAt(top.Size(), document.MakeNode(XmlDocument::MakeKind::Comment, "tomilrecord"));
  top.InsertAt(top.Size(), document.MakeNode(XmlDocument::MakeKind::Element, "r"));
  EXPECT_EQ(top.Size(), 2u);
  EXPECT_EQ(TopTree(document), "!'tomilrecord' r()");

  XmlNode r = document.TopNodes().At(1);
  r.WriteAttribute("id", "7");
  r.WriteAttribute("x1", 10);
  r.WriteAttribute("y1", 0);
  EXPECT_EQ(Save(document),
            std::string(kDeclaration) + "<!--tomilrecord-->\n<r id=\"7\" x1=\"10\" y1=\"0\"/>\n");
}

TEST_F(XmlDocumentTest, InsertAtPlacesBeforeTheNodeAtThePosition) {
  XmlDocument document = NewOutput();
  document.AddTopElement("r");
  XmlNodeList top = document.TopNodes();
  top.InsertAt(0, document.MakeNode(XmlDocument::MakeKind::Comment, "first"));
  top.InsertAt(1, document.MakeNode(XmlDocument::MakeKind::Comment, "second"));
  EXPECT_EQ(TopTree(document), "!'first' !'second' r()");
  EXPECT_EQ(top.At(2).BaseName(), "r");
}

TEST_F(XmlDocumentTest, InsertAtBeyondTheEndFailsAndDropsTheNode) {
  XmlDocument document = NewOutput();
  XmlNodeList top = document.TopNodes();
  EXPECT_THROW(top.InsertAt(1, document.MakeNode(XmlDocument::MakeKind::Element, "r")), XmlError);
  EXPECT_EQ(document.TopNodes().Size(), 0u);
}

TEST_F(XmlDocumentTest, MadeNodesNotInsertedStayOutOfTheDocument) {
  XmlDocument document = NewOutput();
  document.AddTopElement("r");
  { DetachedNode comment = document.MakeNode(XmlDocument::MakeKind::Comment, "dropped"); }
  { DetachedNode element = document.MakeNode(XmlDocument::MakeKind::Element, "dropped"); }
  DetachedNode outliving = document.MakeNode(XmlDocument::MakeKind::Element, "late");
  EXPECT_EQ(TopTree(document), "r()");
  document.Close();  // the detached node still holds the document until it goes
}

}  // namespace
}  // namespace tomil

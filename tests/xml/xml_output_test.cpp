#include "xml/xml_output.h"

#include <gtest/gtest.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/errors.h"
#include "xml/xml_encoding.h"

namespace tomil {
namespace {

constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n";

std::string Declared(std::string_view rest) {
  return std::string(kDeclaration) + std::string(rest);
}

TEST(OutputDocumentTest, WritesAPersonDocument) {
  OutputDocument document;
  document.StartEmpty();
  document.DeclareEncoding("windows-1251");
  document.AddTopComment("tomilrecord");
  OutputElement r = document.AddTopElement("r");
  r.WriteAttribute("id", "I12");
  r.WriteAttribute("n", 3);
  r.WriteAttribute("d", -7);
  r.AppendElement("name").WriteText("Иван Петров");
  r.AppendElement("birth").WriteAttribute("y", 1901);
  OutputElement notes = r.AppendElement("notes");
  notes.AppendText("a < b");
  notes.AppendComment("seen");
  notes.AppendProcessingInstruction("pi", "");
  OutputElement parent = notes.AppendElement("parent");
  parent.AppendElement("p").AppendText("x");
  parent.AppendProcessingInstruction("mark", "y=1");
  notes.AppendText("tail");
  r.AppendElement("end");
  EXPECT_EQ(
      document.Finish(),
      Declared("<!--tomilrecord-->\n"
               "<r id=\"I12\" n=\"3\" d=\"-7\"><name>\xC8\xE2\xE0\xED \xCF\xE5\xF2\xF0\xEE\xE2"
               "</name><birth y=\"1901\"/><notes>a &lt; b<!--seen--><?pi ?><parent><p>x</p>"
               "<?mark y=1?></parent>tail</notes><end/></r>\n"));
}

// The same characters in every place a document holds text: markup and blanks are escaped as
// each place needs, Cyrillic is one byte each, and what the code page lacks is a reference
// everywhere, even where nothing else is escaped.
TEST(OutputDocumentTest, EscapesTextAsEachPlaceNeeds) {
  const std::string sample = "<&>\"\r\n\tЖ中";
  OutputDocument document;
  document.StartEmpty();
  document.AddTopComment(sample);
  OutputElement top = document.AddTopElement("Фамилия");
  top.WriteAttribute("ёлка", sample);
  top.AppendText(sample);
  top.AppendComment(sample);
  top.AppendProcessingInstruction("Ж-2", sample);
  EXPECT_EQ(document.Finish(), Declared("<!--<&>\"\r\n\t\xC6&#20013;-->\n"
                                        "<\xD4\xE0\xEC\xE8\xEB\xE8\xFF \xB8\xEB\xEA\xE0="
                                        "\"&lt;&amp;&gt;&quot;&#13;&#10;&#9;\xC6&#20013;\">"
                                        "&lt;&amp;&gt;\"&#13;\n\t\xC6&#20013;"
                                        "<!--<&>\"\r\n\t\xC6&#20013;-->"
                                        "<?\xC6-2 <&>\"\r\n\t\xC6&#20013;?>"
                                        "</\xD4\xE0\xEC\xE8\xEB\xE8\xFF>\n"));
}

TEST(OutputDocumentTest, ReplacesAnAttributeWhereItStands) {
  OutputDocument document;
  document.StartEmpty();
  OutputElement e = document.AddTopElement("e");
  e.WriteAttribute("a", "1");
  e.WriteAttribute("b", "2");
  e.WriteAttribute("c", "3");
  e.WriteAttribute("b", "longer <value>");  // the ones after it move
  e.WriteAttribute("c", 30);
  e.WriteAttribute("a", "");  // and now back
  e.WriteAttribute("c", "Ж");
  // The start tag moves to the front of the bytes when what is before it is taken.
  EXPECT_EQ(document.TakeBytes(), kDeclaration);
  e.WriteAttribute("b", "2");
  e.WriteAttribute("d", "4");
  EXPECT_EQ(document.Finish(), "<e a=\"\" b=\"2\" c=\"\xC6\" d=\"4\"/>\n");
}

TEST(OutputDocumentTest, WritesAnElementWithAnyChildWithAnEndTag) {
  struct Case {
    const char* label;
    void (*fill)(OutputElement&);
    std::string_view expected;
  };
  const Case cases[] = {
      {"nothing", [](OutputElement&) {}, "<e/>"},
      {"attributes only", [](OutputElement& e) { e.WriteAttribute("a", "1"); }, "<e a=\"1\"/>"},
      {"an empty text written", [](OutputElement& e) { e.WriteText(""); }, "<e></e>"},
      {"an empty text appended", [](OutputElement& e) { e.AppendText(""); }, "<e></e>"},
      {"attributes and an empty text",
       [](OutputElement& e) {
         e.WriteAttribute("a", "1");
         e.WriteText("");
       },
       "<e a=\"1\"></e>"},
      {"an empty comment", [](OutputElement& e) { e.AppendComment(""); }, "<e><!----></e>"},
      {"an empty child", [](OutputElement& e) { e.AppendElement("c"); }, "<e><c/></e>"},
      {"two texts",
       [](OutputElement& e) {
         e.AppendText("a");
         e.AppendText("b");
       },
       "<e>ab</e>"},
  };
  for (const Case& c : cases) {
    OutputDocument document;
    document.StartEmpty();
    OutputElement e = document.AddTopElement("e");
    c.fill(e);
    EXPECT_EQ(document.Finish(), Declared(std::string(c.expected) + "\n")) << c.label;
  }
}

TEST(OutputDocumentTest, WritesEachTopLevelNodeOnALineOfItsOwn) {
  OutputDocument document;
  document.CreateDocument("1.1");
  EXPECT_EQ(document.PendingBytes(), 0u);  // the encoding may still be declared
  document.DeclareEncoding("windows-1251");
  document.AddTopComment("a");
  document.AddTopElement("r").AppendElement("c");
  document.AddTopComment("b");
  document.AddTopElement("s").WriteAttribute("x", 1);
  document.AddTopElement("t");
  EXPECT_EQ(document.Finish(),
            "<?xml version=\"1.1\" encoding=\"windows-1251\"?>\n"
            "<!--a-->\n<r><c/></r>\n<!--b-->\n<s x=\"1\"/>\n<t/>\n");

  // A document without nodes is its declaration; a new document drops what the old one held.
  document.StartEmpty();
  document.AddTopElement("dropped").AppendText("text");
  document.StartEmpty();
  EXPECT_EQ(document.Finish(), kDeclaration);
  EXPECT_EQ(document.Finish(), "");
}

TEST(OutputDocumentTest, HoldsBackAStartTagThatMayTakeAttributes) {
  OutputDocument document;
  document.StartEmpty();
  OutputElement r = document.AddTopElement("r");
  r.WriteAttribute("a", "1");
  EXPECT_EQ(document.PendingBytes(), kDeclaration.size());
  EXPECT_EQ(document.TakeBytes(), kDeclaration);
  EXPECT_EQ(document.PendingBytes(), 0u);
  EXPECT_EQ(document.TakeBytes(), "");
  r.WriteAttribute("b", "2");
  OutputElement c = r.AppendElement("c");
  EXPECT_EQ(document.TakeBytes(), "<r a=\"1\" b=\"2\">");
  c.AppendText("x");
  EXPECT_EQ(document.PendingBytes(), 4u);
  EXPECT_EQ(document.Finish(), "<c>x</c></r>\n");
}

// One build of every kind of node, with a hook between its steps.
std::string BuildSample(OutputDocument& document, const std::function<void()>& between) {
  document.StartEmpty();
  between();
  document.DeclareEncoding("windows-1251");
  between();
  document.AddTopComment("tomilrecord");
  between();
  OutputElement r = document.AddTopElement("r");
  between();
  r.WriteAttribute("id", "Ж1");
  between();
  r.WriteAttribute("id", "Ж2");
  between();
  OutputElement a = r.AppendElement("a");
  between();
  a.WriteAttribute("k", "v&");
  between();
  OutputElement b = a.AppendElement("b");
  between();
  b.WriteText("deep <text>");
  between();
  a.AppendComment("after b");
  between();
  r.AppendElement("c").AppendProcessingInstruction("pi", "中");
  between();
  r.AppendText("tail");
  between();
  document.AddTopComment("end");
  between();
  return document.Finish();
}

TEST(OutputDocumentTest, PiecesTakenWhileBuildingMakeTheWholeDocument) {
  OutputDocument whole;
  const std::string expected = BuildSample(whole, [] {});
  ASSERT_EQ(expected,
            Declared("<!--tomilrecord-->\n<r id=\"\xC6\x32\"><a k=\"v&amp;\"><b>deep &lt;text&gt;"
                     "</b><!--after b--></a><c><?pi &#20013;?></c>tail</r>\n<!--end-->\n"));

  OutputDocument pieces;
  std::string joined;
  const std::string rest = BuildSample(pieces, [&] {
    const std::size_t pending = pieces.PendingBytes();
    const std::string piece = pieces.TakeBytes();
    EXPECT_EQ(piece.size(), pending);
    EXPECT_EQ(pieces.PendingBytes(), 0u);
    joined += piece;
  });
  EXPECT_EQ(joined + rest, expected);
}

// Content recorded where it was first built and appended again elsewhere gives the bytes of
// building it there: whatever the content, whether the element it was recorded from or goes to
// already had children, and with an element still open at the end of the content.
TEST(OutputDocumentTest, RecordedContentAppendsAsTheSameNodesWould) {
  struct Case {
    const char* label;
    std::function<void(OutputElement&)> build;
  };
  const Case contents[] = {
      {"nothing", [](OutputElement&) {}},
      {"elements, text and attributes",
       [](OutputElement& e) {
         OutputElement a = e.AppendElement("a");
         a.WriteAttribute("k", "v\"Ж");
         a.AppendElement("b").WriteText("x < y");
         e.AppendElement("c").WriteAttribute("n", 1);
       }},
      {"mixed content",
       [](OutputElement& e) {
         e.AppendText("t&");
         e.AppendComment("c");
         e.AppendProcessingInstruction("pi", "z");
         e.AppendElement("empty");
       }},
      {"an element left open, deep",
       [](OutputElement& e) { e.AppendElement("a").AppendElement("b").AppendElement("c"); }},
  };
  for (const Case& content : contents) {
    for (const bool had_children : {false, true}) {
      for (const bool followed : {false, true}) {
        SCOPED_TRACE(std::string(content.label) + (had_children ? ", after a child" : "") +
                     (followed ? ", followed by a child" : ""));
        auto start = [&](OutputDocument& document) {
          document.StartEmpty();
          OutputElement block = document.AddTopElement("block");
          block.WriteAttribute("id", "1");
          if (had_children) block.AppendElement("earlier").AppendElement("open");
          return block;
        };
        auto end = [&](OutputDocument& document, OutputElement& block) {
          if (followed) block.AppendElement("after");
          return document.Finish();
        };
        OutputDocument direct;
        OutputElement there = start(direct);
        content.build(there);
        const std::string expected = end(direct, there);

        OutputDocument first;
        OutputElement recorded_in = start(first);
        const ContentMark mark = recorded_in.MarkContent();
        content.build(recorded_in);
        const std::string recorded(recorded_in.ContentSince(mark));
        EXPECT_EQ(end(first, recorded_in), expected);

        OutputDocument again;
        OutputElement appended_to = start(again);
        appended_to.AppendContent(recorded);
        EXPECT_EQ(end(again, appended_to), expected);
      }
    }
  }
}

TEST(OutputDocumentTest, RecordedContentIsRefusedWhenItCannotBeTold) {
  OutputDocument document;
  document.StartEmpty();
  OutputElement top = document.AddTopElement("top");
  OutputElement a = top.AppendElement("a");
  const ContentMark mark_of_a = a.MarkContent();
  a.AppendElement("x").WriteText("text");
  EXPECT_THROW(top.ContentSince(mark_of_a), XmlError);
  EXPECT_EQ(document.TakeBytes(), Declared("<top><a><x>text"));
  EXPECT_THROW(a.ContentSince(mark_of_a), XmlError);
  // Content appended after the bytes were taken can be told again.
  const ContentMark later = a.MarkContent();
  a.AppendElement("y");
  EXPECT_EQ(a.ContentSince(later), "<y/>");
}

// Each case builds a little and returns the step that must fail.
TEST(OutputDocumentTest, RefusesWhatCannotBeWritten) {
  struct Case {
    const char* label;
    std::function<std::function<void()>(OutputDocument&)> arrange;
    std::string_view message;
  };
  const auto refused_name = [](std::string_view name) {
    return [name](OutputDocument& document) -> std::function<void()> {
      OutputElement r = document.AddTopElement("r");
      return [r, name]() mutable { r.AppendElement(name); };
    };
  };
  const Case cases[] = {
      {"a handle to no element",
       [](OutputDocument&) -> std::function<void()> {
         return [] { OutputElement().AppendText("x"); };
       },
       "refers to no element"},
      {"a completed element at the depth of an open one",
       [](OutputDocument& document) -> std::function<void()> {
         OutputElement r = document.AddTopElement("r");
         OutputElement b = r.AppendElement("a").AppendElement("b");
         r.AppendElement("c").AppendElement("d");  // open at b's depth
         return [b]() mutable { b.AppendText("x"); };
       },
       "cannot take content any more"},
      {"the parent of a completed element",
       [](OutputDocument& document) -> std::function<void()> {
         OutputElement r = document.AddTopElement("r");
         OutputElement a = r.AppendElement("a");
         a.AppendElement("b");
         r.AppendText("x");
         return [a]() mutable { a.WriteAttribute("k", "v"); };
       },
       "cannot take content any more"},
      {"a top element after the next top-level node",
       [](OutputDocument& document) -> std::function<void()> {
         OutputElement r = document.AddTopElement("r");
         document.AddTopComment("c");
         return [r]() mutable { r.AppendComment("x"); };
       },
       "cannot take content any more"},
      {"an element of a document started anew",
       [](OutputDocument& document) -> std::function<void()> {
         OutputElement old = document.AddTopElement("r");
         document.CreateDocument("1.0");
         document.AddTopElement("r");  // at the same depth
         return [old]() mutable { old.AppendText("x"); };
       },
       "cannot take content any more"},
      {"an element of a finished document",
       [](OutputDocument& document) -> std::function<void()> {
         OutputElement r = document.AddTopElement("r");
         document.Finish();
         return [r]() mutable { r.AppendText("x"); };
       },
       "cannot take content any more"},
      {"an attribute after a text",
       [](OutputDocument& document) -> std::function<void()> {
         OutputElement e = document.AddTopElement("e");
         e.AppendText("");
         return [e]() mutable { e.WriteAttribute("a", "1"); };
       },
       "cannot write the attribute a on <e>: the element has content already"},
      {"an attribute after a child element",
       [](OutputDocument& document) -> std::function<void()> {
         OutputElement e = document.AddTopElement("e");
         e.AppendElement("c");
         return [e]() mutable { e.WriteAttribute("a", 1); };
       },
       "has content already"},
      {"a text written twice",
       [](OutputDocument& document) -> std::function<void()> {
         OutputElement e = document.AddTopElement("e");
         e.WriteText("one");
         return [e]() mutable { e.WriteText("two"); };
       },
       "the element <e> cannot take a text"},
      {"a text written after a comment",
       [](OutputDocument& document) -> std::function<void()> {
         OutputElement e = document.AddTopElement("e");
         e.AppendComment("c");
         return [e]() mutable { e.WriteText("two"); };
       },
       "cannot take a text"},
      {"an empty name", refused_name(""), "not an XML name"},
      {"a name with a blank", refused_name("a b"), "not an XML name"},
      {"a name that starts with a digit", refused_name("1a"), "not an XML name"},
      {"a name the code page cannot hold", refused_name("名"), "lacks"},
      {"an attribute name with a blank",
       [](OutputDocument& document) -> std::function<void()> {
         OutputElement r = document.AddTopElement("r");
         return [r]() mutable { r.WriteAttribute("a b", "1"); };
       },
       "not an XML name"},
      {"a processing instruction's target the code page cannot hold",
       [](OutputDocument& document) -> std::function<void()> {
         OutputElement r = document.AddTopElement("r");
         return [r]() mutable { r.AppendProcessingInstruction("é", ""); };
       },
       "lacks"},
      {"a top element's name",
       [](OutputDocument& document) -> std::function<void()> {
         return [&document] { document.AddTopElement("<r>"); };
       },
       "not an XML name"},
      {"another encoding",
       [](OutputDocument& document) -> std::function<void()> {
         return [&document] { document.DeclareEncoding("UTF-8"); };
       },
       "the only encoding written is windows-1251"},
      {"the encoding's name in capitals",
       [](OutputDocument& document) -> std::function<void()> {
         return [&document] { document.DeclareEncoding("WINDOWS-1251"); };
       },
       "the only encoding written"},
      {"a version in quotes",
       [](OutputDocument& document) -> std::function<void()> {
         return [&document] { document.CreateDocument("1\"0"); };
       },
       "cannot be declared"},
      {"a version beyond ASCII",
       [](OutputDocument& document) -> std::function<void()> {
         return [&document] { document.CreateDocument("1.0ж"); };
       },
       "cannot be declared"},
      {"a document not started",
       [](OutputDocument& document) -> std::function<void()> {
         document.Finish();
         return [&document] { document.AddTopElement("r"); };
       },
       "not started"},
      {"text that is not UTF-8",
       [](OutputDocument& document) -> std::function<void()> {
         OutputElement r = document.AddTopElement("r");
         return [r]() mutable { r.AppendText("a\xC3(b"); };
       },
       "not well-formed UTF-8"},
  };
  for (const Case& c : cases) {
    OutputDocument document;
    document.StartEmpty();
    const std::function<void()> step = c.arrange(document);
    try {
      step();
      ADD_FAILURE() << c.label << ": no error";
    } catch (const XmlError& error) {
      EXPECT_NE(std::string_view(error.what()).find(c.message), std::string_view::npos)
          << c.label << ": " << error.what();
    }
  }
}

// A refused name or text leaves no trace; the document stays well-formed and goes on.
TEST(OutputDocumentTest, GoesOnAfterARefusedNode) {
  OutputDocument document;
  document.StartEmpty();
  EXPECT_THROW(document.AddTopComment("\xFF"), XmlError);
  OutputElement r = document.AddTopElement("r");
  r.WriteAttribute("a", "1");
  EXPECT_THROW(r.AppendElement("a b"), XmlError);
  EXPECT_THROW(r.WriteAttribute("b", "x\xC3("), XmlError);
  EXPECT_THROW(r.WriteAttribute("a", "x\xC3("), XmlError);
  EXPECT_THROW(r.AppendProcessingInstruction("名", ""), XmlError);
  r.WriteAttribute("c", "2");
  // Content that is refused still gave its element content: the start tag is complete.
  OutputElement e = r.AppendElement("e");
  EXPECT_THROW(e.AppendComment("x\xFF"), XmlError);
  EXPECT_THROW(e.AppendProcessingInstruction("pi", "\xFF"), XmlError);
  EXPECT_THROW(e.AppendText("\xFF"), XmlError);
  r.AppendElement("f").AppendText("ok");
  EXPECT_EQ(document.Finish(), Declared("<r a=\"1\" c=\"2\"><e></e><f>ok</f></r>\n"));
}

// libxml2 wrote these documents before, and what it writes for the same tree stays the measure:
// random documents of every node kind, built both ways, taken in random pieces.
class LibxmlMirror {
 public:
  LibxmlMirror() : document_(xmlNewDoc(Chars("1.0")), xmlFreeDoc) {
    document_->encoding = xmlStrdup(Chars("windows-1251"));
  }

  xmlNode* Root() { return reinterpret_cast<xmlNode*>(document_.get()); }
  xmlDoc* Document() { return document_.get(); }

  std::string Save() {
    xml_internal::UseCodePageTables();
    std::unique_ptr<xmlBuffer, void (*)(xmlBuffer*)> buffer(xmlBufferCreate(), xmlBufferFree);
    xmlSaveCtxt* save = xmlSaveToBuffer(buffer.get(), "windows-1251", XML_SAVE_AS_XML);
    EXPECT_NE(save, nullptr);
    xmlSaveDoc(save, document_.get());
    EXPECT_GE(xmlSaveClose(save), 0);
    return std::string(reinterpret_cast<const char*>(xmlBufferContent(buffer.get())),
                       static_cast<std::size_t>(xmlBufferLength(buffer.get())));
  }

  static const xmlChar* Chars(const std::string& text) {
    return reinterpret_cast<const xmlChar*>(text.c_str());
  }

 private:
  std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> document_;
};

class RandomBuild {
 public:
  explicit RandomBuild(unsigned seed) : random_(seed) {}

  // Builds one document both ways; returns ours, put together from its pieces, and libxml2's.
  std::pair<std::string, std::string> Make() {
    LibxmlMirror mirror;
    OutputDocument ours;
    ours.StartEmpty();
    ours.DeclareEncoding("windows-1251");
    std::string pieces;
    std::vector<OutputElement> open;
    std::vector<xmlNode*> mirrored;
    std::vector<bool> has_child;
    for (int step = Below(60); step > 0; --step) {
      if (Below(8) == 0) pieces += ours.TakeBytes();
      // The level a node goes to: the document, or one of the open elements.
      const std::size_t level = static_cast<std::size_t>(Below(static_cast<int>(open.size()) + 1));
      open.resize(level);
      mirrored.resize(level);
      has_child.resize(level);
      xmlNode* parent = level == 0 ? mirror.Root() : mirrored.back();
      const int kind = Below(level == 0 ? 2 : 6);
      if (level == 0 && kind == 0) {
        const std::string text = Text();
        ours.AddTopComment(text);
        xmlAddChild(parent, xmlNewDocComment(mirror.Document(), LibxmlMirror::Chars(text)));
        continue;
      }
      if (level > 0 && kind == 5 && !has_child.back()) {
        WriteAttributes(open.back(), parent);
        continue;
      }
      if (level > 0) has_child.back() = true;
      const std::string text = Text();
      if (kind <= 1) {
        const std::string name = Name();
        open.push_back(level == 0 ? ours.AddTopElement(name) : open.back().AppendElement(name));
        xmlNode* element =
            xmlNewDocNode(mirror.Document(), nullptr, LibxmlMirror::Chars(name), nullptr);
        xmlAddChild(parent, element);
        mirrored.push_back(element);
        has_child.push_back(false);
        WriteAttributes(open.back(), element);
      } else if (kind == 2) {
        open.back().AppendText(text);
        xmlAddChild(parent, xmlNewDocTextLen(mirror.Document(), LibxmlMirror::Chars(text),
                                             static_cast<int>(text.size())));
      } else if (kind == 3) {
        open.back().AppendComment(text);
        xmlAddChild(parent, xmlNewDocComment(mirror.Document(), LibxmlMirror::Chars(text)));
      } else {
        open.back().AppendProcessingInstruction("pi", text);
        xmlAddChild(parent, xmlNewDocPI(mirror.Document(), LibxmlMirror::Chars("pi"),
                                        LibxmlMirror::Chars(text)));
      }
    }
    return {pieces + ours.Finish(), mirror.Save()};
  }

 private:
  // Names repeat often enough that attributes are replaced as often as they are added.
  void WriteAttributes(OutputElement& element, xmlNode* mirrored) {
    for (int i = Below(4); i > 0; --i) {
      const std::string name = Name();
      const std::string value = Text();
      element.WriteAttribute(name, value);
      xmlSetProp(mirrored, LibxmlMirror::Chars(name), LibxmlMirror::Chars(value));
    }
  }

  int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

  std::string Name() {
    const char* names[] = {"r", "date", "place", "Фамилия", "ёлка", "x_1", "a.b", "Ж-2"};
    return names[Below(static_cast<int>(std::size(names)))];
  }

  std::string Text() {
    const char* pieces[] = {"a",  "Z", "7", " ", "<", ">", "&",  "\"", "'",   "\n", "\r",
                            "\t", "Ж", "ё", "№", "—", "€", "中", "😀",  "]]>", "--", "é"};
    std::string text;
    for (int i = Below(12); i > 0; --i) text += pieces[Below(static_cast<int>(std::size(pieces)))];
    return text;
  }

  std::mt19937 random_;
};

TEST(OutputDocumentTest, WritesWhatLibxml2WritesForTheSameTree) {
  RandomBuild builds(2026);
  for (int i = 0; i < 500; ++i) {
    const auto [ours, libxml2] = builds.Make();
    ASSERT_EQ(ours, libxml2) << "document " << i;
  }
}

}  // namespace
}  // namespace tomil

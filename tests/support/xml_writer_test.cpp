// Our writer must put out exactly the bytes of libxml2's serialiser, which stays the reference: for
// random documents of every node kind it writes, and by handing back whatever it does not know.

#include "support/xml_writer.h"

#include <gtest/gtest.h>
#include <libxml/tree.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace tomil::xml_internal {
namespace {

using Document = std::unique_ptr<xmlDoc, void (*)(xmlDoc*)>;

// The pointer borrows the string's bytes. Taken from a temporary, as in Chars(Text()), it holds
// until the end of the full expression, which is enough here because the libxml2 calls copy what
// they are given.
const xmlChar* Chars(const std::string& text) {
  return reinterpret_cast<const xmlChar*>(text.c_str());
}

// A null encoding leaves the document without a declared one. The name is duplicated with
// xmlStrdup because xmlFreeDoc frees that field.
Document NewDocument(const char* encoding) {
  Document document(xmlNewDoc(Chars("1.0")), xmlFreeDoc);
  if (encoding != nullptr) document->encoding = xmlStrdup(Chars(encoding));
  return document;
}

// Builds random documents from pieces that exercise every escaping and encoding rule: markup
// characters, the blanks that attributes escape, Cyrillic, characters the code page lacks (two,
// three and four bytes long), and empty texts.
class RandomDocuments {
 public:
  // A seed fixes the sequence of documents, so a failure can be repeated; another standard library
  // may draw others, since the distributions' algorithm is left to it.
  explicit RandomDocuments(unsigned seed) : random_(seed) {}

  // The comment before the root gives the document two top-level nodes. An xmlDoc starts with the
  // same fields as an xmlNode, which allows the casts, and the nodes added are freed with it.
  Document Make() {
    Document document = NewDocument("windows-1251");
    // 0 and 1 are written as standalone "no" and "yes"; -1 writes no standalone part.
    document->standalone = Pick({-1, 0, 1});
    xmlAddChild(reinterpret_cast<xmlNode*>(document.get()),
                xmlNewDocComment(document.get(), Chars(Text())));
    xmlNode* root = xmlNewDocNode(document.get(), nullptr, Chars(Name()), nullptr);
    xmlAddChild(reinterpret_cast<xmlNode*>(document.get()), root);
    Fill(document.get(), root, 0);
    return document;
  }

 private:
  // choices must not be empty, or size() - 1 wraps round to a huge bound. Below likewise needs n
  // of at least 1, and gives 0 to n - 1.
  int Pick(std::vector<int> choices) {
    return choices[std::uniform_int_distribution<std::size_t>(0, choices.size() - 1)(random_)];
  }
  int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

  std::string Name() {
    const char* names[] = {"r", "date", "place", "Фамилия", "ёлка", "x_1", "a.b", "Ж-2", "№", "名"};
    return names[Below(std::size(names))];
  }

  // Joins 0 to 11 pieces. The result may hold "--" even inside a comment, where XML forbids it:
  // the tests compare bytes and do not parse them.
  std::string Text() {
    const char* pieces[] = {"a",  "Z", "7", " ", "<", ">", "&",  "\"", "'",   "\n", "\r",
                            "\t", "Ж", "ё", "№", "—", "€", "中", "😀",  "]]>", "--"};
    std::string text;
    for (int i = Below(12); i > 0; --i) text += pieces[Below(std::size(pieces))];
    return text;
  }

  // The root has depth 0, and elements at depth 4 get attributes but no children, which bounds the
  // recursion.
  void Fill(xmlDoc* document, xmlNode* element, int depth) {
    // A name drawn twice replaces the earlier value, so no attribute is duplicated.
    for (int i = Below(3); i > 0; --i) xmlSetProp(element, Chars(Name()), Chars(Text()));
    for (int i = depth < 4 ? Below(5) : 0; i > 0; --i) {
      switch (Below(5)) {
        case 0:
          // Right after another text node, xmlAddChild joins the new text to it and frees the new
          // node, so the node must not be used afterwards.
          xmlAddChild(element, xmlNewDocText(document, Chars(Text())));
          break;
        case 1:
          xmlAddChild(element, xmlNewDocComment(document, Chars(Text())));
          break;
        case 2:
          xmlAddChild(element,
                      xmlNewDocPI(document, Chars("pi"), Below(2) == 0 ? nullptr : Chars(Text())));
          break;
        // Both 3 and 4 land here, so about two children in five are elements.
        default: {
          xmlNode* child = xmlNewDocNode(document, nullptr, Chars(Name()), nullptr);
          xmlAddChild(element, child);
          Fill(document, child, depth + 1);
        }
      }
    }
  }

  std::mt19937 random_;
};

TEST(XmlWriterTest, WritesRandomDocumentsAsLibxml2Does) {
  RandomDocuments documents(2026);
  for (int i = 0; i < 500; ++i) {
    Document document = documents.Make();
    std::string ours;
    // Handing a document back fails the test as well: all that Make builds must be within what the
    // writer knows.
    ASSERT_TRUE(WriteWindows1251Document(document.get(), ours));
    ASSERT_EQ(ours, SaveWithLibxml2(document.get())) << "document " << i;
  }
}

TEST(XmlWriterTest, WritesOneNodeAfterWhatIsThere) {
  RandomDocuments documents(7);
  Document document = documents.Make();
  xmlNode* root = xmlDocGetRootElement(document.get());
  std::string out = "before";
  ASSERT_TRUE(WriteWindows1251Node(root, out));
  const std::string whole = SaveWithLibxml2(document.get());
  const std::string node = out.substr(6);
  EXPECT_EQ(out.substr(0, 6), "before");
  // libxml2 ends each top-level node with a line break, so the added "\n" ties the match to the
  // end of the root.
  EXPECT_NE(whole.find(node + "\n"), std::string::npos) << node;
}

// What the writer does not know it leaves to libxml2, and it leaves the output as it found it.
TEST(XmlWriterTest, HandsBackWhatItDoesNotKnow) {
  struct Case {
    const char* what;
    // Lambdas without captures convert to this function pointer, and each document is built when
    // its case runs.
    Document (*make)();
  };
  const Case cases[] = {
      {"no declared encoding", [] { return NewDocument(nullptr); }},
      {"another encoding", [] { return NewDocument("UTF-8"); }},
      {"a namespace",
       [] {
         Document document = NewDocument("windows-1251");
         xmlNode* root = xmlNewDocNode(document.get(), nullptr, Chars("r"), nullptr);
         xmlDocSetRootElement(document.get(), root);
         // xmlNewNs stores the declaration on root; xmlSetNs then puts the element itself into
         // that namespace.
         xmlSetNs(root, xmlNewNs(root, Chars("urn:x"), Chars("p")));
         return document;
       }},
      {"CDATA",
       [] {
         Document document = NewDocument("windows-1251");
         xmlNode* root = xmlNewDocNode(document.get(), nullptr, Chars("r"), nullptr);
         xmlDocSetRootElement(document.get(), root);
         // 5 is the length of the content, which holds the end mark of a CDATA section.
         xmlAddChild(root, xmlNewCDataBlock(document.get(), Chars("a]]>b"), 5));
         return document;
       }},
      {"text that is not UTF-8",
       [] {
         Document document = NewDocument("windows-1251");
         xmlNode* root = xmlNewDocNode(document.get(), nullptr, Chars("r"), nullptr);
         xmlDocSetRootElement(document.get(), root);
         // 0xC3 opens a two-byte character, but "(" is no continuation byte.
         xmlAddChild(root, xmlNewDocText(document.get(), Chars("a\xC3(b")));
         return document;
       }},
      {"a version in quotes",
       [] {
         Document document = NewDocument("windows-1251");
         // The document owns its version, so the old string is freed before the pointer is
         // replaced, and the new one comes from xmlStrdup for xmlFreeDoc to free.
         xmlFree(const_cast<xmlChar*>(document->version));
         document->version = xmlStrdup(Chars("1\"0"));
         return document;
       }},
  };
  for (const Case& c : cases) {
    Document document = c.make();
    std::string out = "kept";
    EXPECT_FALSE(WriteWindows1251Document(document.get(), out)) << c.what;
    EXPECT_EQ(out, "kept") << c.what;
  }
}

}  // namespace
}  // namespace tomil::xml_internal

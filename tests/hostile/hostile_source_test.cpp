// Sources written to hurt: entity bombs, outside files, deep nesting, garbage, names that lead
// out of the output folder or that windows-1251 cannot hold. Each one ends in a clear error that
// names the source and the reason, or in a correct conversion; either way nothing appears outside
// the output folder and no half-written or temporary file is left.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "hostile/hostile_support.h"
#include "xml/xml_document.h"

namespace tomil::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::UnorderedElementsAreArray;

// The document element with its header and the persons given, without a declaration.
std::string Body(const std::string& persons) {
  return "<tomilrecord date=\"01.03.2024\"><tree file=\"f.tre\" root=\"1\"/><Pers>" + persons +
         "</Pers></tomilrecord>\n";
}

std::string Tree(const std::string& persons) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + Body(persons);
}

std::string Repeat(const std::string& text, std::size_t times) {
  std::string repeated;
  repeated.reserve(text.size() * times);
  for (std::size_t i = 0; i < times; ++i) repeated += text;
  return repeated;
}

std::string PersonWithPicture(const std::string& file_name) {
  return Tree("<p id=\"1\"><photo b64=\"T\">QUJD</photo><file>" + file_name + "</file></p>");
}

std::string ManyAttributes(int count, const std::string& prefix) {
  std::string attributes;
  for (int i = 0; i < count; ++i) {
    attributes += " " + prefix + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
  }
  return Tree("<p id=\"1\"><e" + attributes + "/></p>");
}

std::string Nested(int levels) {
  return Tree("<p id=\"1\">" + Repeat("<e>", levels) + "x" + Repeat("</e>", levels) + "</p>");
}

// Ten entities, each ten of the one before: a billion "lol" if anything expanded them.
std::string EntityBomb() {
  std::string doctype = "<!DOCTYPE tomilrecord [<!ENTITY lol0 \"lol\">";
  for (int level = 1; level < 10; ++level) {
    doctype += "<!ENTITY lol" + std::to_string(level) + " \"" +
               Repeat("&lol" + std::to_string(level - 1) + ";", 10) + "\">";
  }
  return doctype + "]>\n<tomilrecord date=\"&lol9;\"><tree file=\"f\" root=\"1\"/><Pers>" +
         "<p id=\"1\"><name>&lol9;</name></p></Pers></tomilrecord>";
}

// One large entity used many times: 10 GB of text from a source of half a megabyte.
std::string QuadraticEntity() {
  return "<!DOCTYPE tomilrecord [<!ENTITY a \"" + std::string(100'000, 'a') + "\">]>\n" +
         "<tomilrecord date=\"d\"><tree file=\"f\" root=\"1\"/><Pers><p id=\"1\"><name>" +
         Repeat("&a;", 100'000) + "</name></p></Pers></tomilrecord>";
}

std::string ExternalEntity(const fs::path& root) {
  const fs::path secret = root / "outside" / "secret.txt";
  fs::create_directories(secret.parent_path());
  std::ofstream(secret) << "the secret that must not travel";
  return "<!DOCTYPE tomilrecord [<!ENTITY secret SYSTEM \"file://" + secret.string() + "\">]>\n" +
         Body("<p id=\"1\"><name>&secret;</name></p>");
}

std::string BinaryGarbage() {
  std::mt19937 random(20240301);
  std::string bytes(64 * 1024, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random());
  bytes[0] = '\x01';  // no "<", no byte-order mark: garbage from the first byte
  return bytes;
}

int Count(const std::string& text, const std::string& what) {
  int count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++count;
  }
  return count;
}

struct HostileSource {
  std::string name;
  std::function<std::string(const fs::path& root)> source;
  // Parts the error message must hold besides the source path ("{out}" stands for the output
  // folder); empty when the source must convert.
  std::vector<std::string> refusal;
  // The files the output folder must hold afterwards.
  std::vector<std::string> written;
  std::function<void(const RunPaths&)> check = nullptr;
};

std::ostream& operator<<(std::ostream& out, const HostileSource& row) { return out << row.name; }

const std::vector<HostileSource>& HostileSources() {
  static const std::vector<HostileSource> rows = {
      // Whatever a DOCTYPE holds, it is refused before anything in it is read.
      {"EntityBomb", [](const fs::path&) { return EntityBomb(); }, {"DOCTYPE"}, {}},
      {"QuadraticEntity", [](const fs::path&) { return QuadraticEntity(); }, {"DOCTYPE"}, {}},
      {"ExternalEntityNamingALocalFile", ExternalEntity, {"DOCTYPE"}, {}},
      {"ExternalDtdByUrl",
       [](const fs::path&) {
         return "<!DOCTYPE tomilrecord SYSTEM \"http://127.0.0.1:9/tree.dtd\">\n" +
                Body("<p id=\"1\"/>");
       },
       {"DOCTYPE"},
       {}},
      {"BareDoctype",
       [](const fs::path&) { return "<!DOCTYPE tomilrecord>" + Body("<p id=\"1\"/>"); },
       {"DOCTYPE"},
       {}},

      // Sources that are no readable document.
      {"Nesting10000Deep",
       [](const fs::path&) { return Nested(10'000); },
       {"nested deeper than " + std::to_string(kMaxNestingDepth)},
       {}},
      {"EmptyFile",
       [](const fs::path&) { return std::string(); },
       {"the document holds no element"},
       {}},
      {"TruncatedDocument",
       [](const fs::path&) {
         const std::string whole = Tree("<p id=\"1\"><name>Иван</name></p>");
         return whole.substr(0, whole.find("Иван") + 4);
       },
       {"line 2, column ", "the document ends before the element <name> of line 2 is closed"},
       {}},
      {"BinaryGarbage",
       [](const fs::path&) { return BinaryGarbage(); },
       {"line 1, column 1: ", "the document holds no element"},
       {}},
      {"BytesInvalidInUtf8",
       [](const fs::path&) { return Tree("<p id=\"1\"><name>\xff\xfe</name></p>"); },
       {"bytes that are not valid UTF-8, from 0xFF 0xFE "},
       {}},
      {"BytesInvalidInWindows1251",
       [](const fs::path&) {
         // 0x98 is the one byte that windows-1251 leaves undefined.
         return "<?xml version=\"1.0\" encoding=\"windows-1251\"?>" +
                Body("<p id=\"1\"><name>\x98</name></p>");
       },
       {"bytes that its declared encoding does not define, from 0x98 "},
       {}},
      {"HundredThousandAttributes",
       [](const fs::path&) { return ManyAttributes(100'000, "a"); },
       {"<e> has more than " + std::to_string(kMaxAttributes) + " attributes"},
       {}},
      {"NamespaceDeclarationsBeyondTheLimit",
       [](const fs::path&) { return ManyAttributes(kMaxAttributes + 1, "xmlns:n"); },
       {"<e> has more than " + std::to_string(kMaxAttributes) + " attributes"},
       {}},

      // Ids and picture names that would lead out of the output folder, or are too long for it.
      {"IdClimbingOut",
       [](const fs::path&) { return Tree("<p id=\"../x\"/>"); },
       {"(id \"../x\")", "{out}/../x.xml", "path delimiter"},
       {}},
      {"IdAbsolute",
       [](const fs::path&) { return Tree("<p id=\"/tmp/x\"/>"); },
       {"{out}//tmp/x.xml", "path delimiter"},
       {}},
      {"IdWithBackslash",
       [](const fs::path&) { return Tree("<p id=\"a\\b\"/>"); },
       {"{out}/a\\b.xml", "path delimiter"},
       {}},
      {"Id300Long",
       [](const fs::path&) { return Tree("<p id=\"" + std::string(300, 'i') + "\"/>"); },
       {"{out}/" + std::string(300, 'i') + ".xml", "longer than 255 bytes"},
       {}},
      {"FileNameClimbingOut",
       [](const fs::path&) { return PersonWithPicture("../../x"); },
       {"\"p_../../x\"", "path delimiter"},
       {}},
      {"FileNameAbsolute",
       [](const fs::path&) { return PersonWithPicture("/x"); },
       {"\"p_/x\"", "path delimiter"},
       {}},
      {"FileName300Long",
       [](const fs::path&) { return PersonWithPicture(std::string(300, 'f')); },
       {"{out}/p_" + std::string(300, 'f'), "longer than 255 bytes"},
       {}},

      // Names that a windows-1251 document cannot hold; a character reference would make it
      // malformed, so the person is refused before its document is written.
      {"ElementNameOutsideWindows1251",
       [](const fs::path&) { return Tree("<p id=\"1\"><名>Иван</名></p>"); },
       {"(id \"1\")", "\"名\"", "windows-1251"},
       {}},
      {"AttributeNameOutsideWindows1251",
       [](const fs::path&) { return Tree("<p id=\"1\"><name 名=\"v\">Иван</name></p>"); },
       {"(id \"1\")", "\"名\"", "windows-1251"},
       {}},

      // Sources that look hostile but are correct, and convert.
      {"TextOutsideWindows1251",
       [](const fs::path&) { return Tree("<p id=\"名\"><name a=\"名\">名</name></p>"); },
       {},
       {"名.xml", "tree.xml"},
       [](const RunPaths& paths) {
         EXPECT_THAT(ReadFile(paths.output / "名.xml"),
                     HasSubstr("<r id=\"&#21517;\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"0\">"
                               "<name a=\"&#21517;\">&#21517;</name></r>"));
       }},
      {"NestingAtTheLimit",
       // tomilrecord, Pers and p take three of the levels.
       [](const fs::path&) { return Nested(kMaxNestingDepth - 3); },
       {},
       {"1.xml", "tree.xml"},
       [](const RunPaths& paths) {
         const std::string person = ReadFile(paths.output / "1.xml");
         EXPECT_EQ(Count(person, "<e>"), kMaxNestingDepth - 3);
         EXPECT_EQ(Count(person, "</e>"), kMaxNestingDepth - 3);
       }},
      {"AttributesAtTheLimit",
       [](const fs::path&) { return ManyAttributes(kMaxAttributes, "a"); },
       {},
       {"1.xml", "tree.xml"},
       [](const RunPaths& paths) {
         for (const char* file : {"1.xml", "tree.xml"}) {
           const std::string document = ReadFile(paths.output / file);
           const std::size_t start = document.find("<e ");
           const std::string element = document.substr(start, document.find("/>", start) - start);
           EXPECT_THAT(element, ::testing::StartsWith("<e a0=\"0\" a1=\"1\""));
           EXPECT_THAT(element, ::testing::EndsWith(" a999=\"999\""));
           EXPECT_EQ(Count(element, "=\""), kMaxAttributes) << file;
         }
       }},
      {"PersonReferencingItself",
       [](const fs::path&) { return Tree("<p id=\"1\"><father f=\"1\"/><name>Иван</name></p>"); },
       {},
       {"1.xml", "tree.xml"},
       [](const RunPaths& paths) {
         // The relative's content is copied once, references and all, without following them.
         EXPECT_THAT(ReadFile(paths.output / "1.xml"),
                     HasSubstr("<parent id=\"1\"><father f=\"1\"/><name>\xc8\xe2\xe0\xed</name>"
                               "</parent><name>\xc8\xe2\xe0\xed</name></r>"));
       }},
      {"CycleOfPersons",
       [](const fs::path&) {
         return Tree(
             "<p id=\"1\"><father f=\"2\"/><name>a</name></p>"
             "<p id=\"2\"><father f=\"3\"/><name>b</name></p>"
             "<p id=\"3\"><spouse s=\"1\"><child c=\"2\"/></spouse><name>c</name></p>");
       },
       {},
       {"1.xml", "2.xml", "3.xml", "tree.xml"},
       [](const RunPaths& paths) {
         EXPECT_THAT(ReadFile(paths.output / "1.xml"),
                     HasSubstr("<parent id=\"2\"><father f=\"3\"/><name>b</name></parent>"));
         EXPECT_THAT(ReadFile(paths.output / "2.xml"),
                     HasSubstr("<parent id=\"3\"><spouse s=\"1\"><child c=\"2\"/></spouse>"
                               "<name>c</name></parent>"));
         EXPECT_THAT(ReadFile(paths.output / "3.xml"),
                     HasSubstr("<spouse id=\"1\"><father f=\"2\"/><name>a</name>"
                               "<child id=\"2\"><father f=\"3\"/><name>b</name></child></spouse>"));
       }},
  };
  return rows;
}

std::string Expand(std::string text, const RunPaths& paths) {
  const std::string mark = "{out}";
  if (std::size_t at = text.find(mark); at != std::string::npos) {
    text.replace(at, mark.size(), paths.output.string());
  }
  return text;
}

class HostileSourceTest : public ::testing::TestWithParam<HostileSource> {};

TEST_P(HostileSourceTest, EndsInAClearErrorOrACorrectConversionInsideTheOutputFolder) {
  const HostileSource& row = GetParam();
  ScratchDir root;
  const RunPaths paths(root.Path());
  fs::create_directory(paths.output);
  std::ofstream(paths.source, std::ios::binary) << row.source(root.Path());
  const TreePicture before = PictureTree(root.Path());

  const std::optional<std::string> error = Convert(paths);

  if (row.refusal.empty()) {
    EXPECT_EQ(error, std::nullopt);
  } else {
    EXPECT_TRUE(error.has_value()) << "the source was converted";
    const std::string message = error.value_or("");
    EXPECT_THAT(message, HasSubstr(paths.source.string()));
    EXPECT_THAT(message, Not(HasSubstr("\n"))) << "a report is one line";
    for (const std::string& part : row.refusal)
      EXPECT_THAT(message, HasSubstr(Expand(part, paths)));
  }
  EXPECT_THAT(FileNames(paths.output), UnorderedElementsAreArray(row.written));
  EXPECT_THAT(ChangedOutside(before, PictureTree(root.Path()), "temp"), ::testing::IsEmpty());
  ExpectCleanOutput(paths.output);
  if (row.check) row.check(paths);
}

INSTANTIATE_TEST_SUITE_P(Sources, HostileSourceTest, ::testing::ValuesIn(HostileSources()),
                         [](const ::testing::TestParamInfo<HostileSource>& param) {
                           return param.param.name;
                         });

}  // namespace
}  // namespace tomil::testing

// Where libxml2's buffer ends never decides what is read: long names, attribute values and texts
// of multi-byte characters are read whole at every place the source's pieces can end in them.

#include "xml/internal/xml_parse.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "testing/scratch_dir.h"
#include "xml/source_store.h"

namespace tomil::xml_internal {
namespace {

using testing::ScratchDir;

// The pieces handed to libxml2 in these tests: small, so that a name of thousands of characters
// ends several of them, and a prime, so that their ends fall at every place of every character.
constexpr std::size_t kPiece = 509;

// One character in the source's encoding and as the store holds it (UTF-8).
struct Character {
  std::string source;
  std::string read;
};

std::string Repeated(const std::string& piece, std::size_t times) {
  std::string text;
  for (std::size_t k = 0; k < times; ++k) text += piece;
  return text;
}

struct LongNameCase {
  const char* label;
  const char* encoding;
  Character name;  // the element's name is this character, name_length times
  std::size_t name_length;
  Character cyrillic;  // with name, what the attribute value and the text are made of
};

const Character kNumberSignUtf8{"\xE2\x84\x96", "№"};
const Character kNumberSign1251{"\xB9", "№"};
const Character kZheUtf8{"\xD0\x96", "Ж"};
const Character kZhe1251{"\xC6", "Ж"};
// U+10400, a name character of four bytes in UTF-8; windows-1251 has no such character.
const Character kDeseret{"\xF0\x90\x90\x80", "\U00010400"};

// Base64 text of about 6,000 characters in lines of 76: a picture's, which stays in the source.
std::string Picture() { return Repeated(Repeated("QUJD", 19) + "\n", 80); }

// The export: the root's text starts with pad bytes, which shift the rest of it, the element with
// the long name and value after it, and the picture. No '>' stands between the pad and the
// element's '>', so the pieces, which end after a '>' where their second half holds one, end in
// the long text, name and value where their size puts them.
std::string Export(const LongNameCase& c, std::size_t pad) {
  const std::string name = Repeated(c.name.source, c.name_length);
  const std::string mixed = Repeated(c.cyrillic.source + c.name.source + c.cyrillic.source, 1000);
  return "<?xml version=\"1.0\" encoding=\"" + std::string(c.encoding) + "\"?>\n<root>" +
         std::string(pad, 'x') + mixed + "<" + name + " a=\"" + mixed + "\"/><photo b64=\"T\">" +
         Picture() + "</photo></root>\n";
}

class LongNameTest : public ::testing::TestWithParam<LongNameCase> {
 protected:
  ScratchDir dir_;
};

// Shifted one byte at a time across a whole piece, the long text, name and value meet the ends
// of the pieces at every place of every character, each end in turn; whatever stands there, the
// export is read, everything in it whole, and the picture stays in the source where it stands.
TEST_P(LongNameTest, IsReadWholeWhereverThePiecesEnd) {
  const LongNameCase& c = GetParam();
  const std::string name = Repeated(c.name.read, c.name_length);
  const std::string mixed = Repeated(c.cyrillic.read + c.name.read + c.cyrillic.read, 1000);
  for (std::size_t pad = 0; pad < kPiece; ++pad) {
    SCOPED_TRACE("pad " + std::to_string(pad));
    const std::string path = dir_.Write("source.xml", Export(c, pad));
    std::shared_ptr<const SourceStore> store;
    ASSERT_NO_THROW(store = ParseFile(path, {}, {}, nullptr, Env::Default(), kPiece));
    const SourceStore::Index root = store->FirstChild(SourceStore::kDocument);
    const SourceStore::Index text = store->FirstChild(root);
    ASSERT_EQ(store->Text(text), std::string(pad, 'x') + mixed);
    const SourceStore::Index element = store->NextSibling(text);
    ASSERT_EQ(store->BaseName(element), name);
    ASSERT_EQ(store->AttributeCount(element), 1u);
    ASSERT_EQ(store->AttributeValue(element, 0), mixed);
    const SourceStore::Index picture_text = store->FirstChild(store->NextSibling(element));
    ASSERT_TRUE(store->InSource(picture_text));
    ASSERT_EQ(store->Text(picture_text), Picture());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, LongNameTest,
    ::testing::Values(
        LongNameCase{"Utf8Of1000", "UTF-8", kNumberSignUtf8, 1000, kZheUtf8},
        LongNameCase{"Utf8Of3000", "UTF-8", kNumberSignUtf8, 3000, kZheUtf8},
        LongNameCase{"Utf8OfFourBytes", "UTF-8", kDeseret, 1000, kZheUtf8},
        LongNameCase{"Windows1251Of1000", "windows-1251", kNumberSign1251, 1000, kZhe1251},
        LongNameCase{"Windows1251Of3000", "windows-1251", kNumberSign1251, 3000, kZhe1251}),
    [](const auto& param_info) { return std::string(param_info.param.label); });

// libxml2 reads a tag, a comment or a CDATA section only once it holds all of it, looking back
// over what it holds with every piece that brings a '>': while it waits, the pieces grow with what
// waits, gathered across the reader's blocks. Whatever they hold, these arrive whole.
TEST(LongConstructTest, WhatLibxml2WaitsForArrivesWhole) {
  const std::string signs(300'000, '>');
  ScratchDir dir;
  const std::string path = dir.Write(
      "source.xml", "<r a=\"" + signs + "\"><!--" + signs + "--><![CDATA[" + signs + "]]></r>");
  const std::shared_ptr<const SourceStore> store =
      ParseFile(path, {}, {}, nullptr, Env::Default(), kPiece);
  const SourceStore::Index root = store->FirstChild(SourceStore::kDocument);
  EXPECT_EQ(store->AttributeValue(root, 0), signs);
  const SourceStore::Index comment = store->FirstChild(root);
  EXPECT_EQ(store->Kind(comment), NodeKind::Comment);
  EXPECT_EQ(store->Text(comment), signs);
  const SourceStore::Index cdata = store->NextSibling(comment);
  EXPECT_EQ(store->Kind(cdata), NodeKind::CData);
  EXPECT_EQ(store->Text(cdata), signs);
}

}  // namespace
}  // namespace tomil::xml_internal

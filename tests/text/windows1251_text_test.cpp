#include "text/windows1251_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/errors.h"

namespace tomil {
namespace {

std::string Converted(std::string_view utf8, Escape escape) {
  Windows1251Text text;
  text.Append(utf8, escape);
  return std::string(text.View());
}

// Each mode escapes its own set of ASCII characters; the conversion of everything else is the
// same in all of them, and the expected bytes are written as escapes so that no editor or
// compiler setting changes them.
TEST(Windows1251TextTest, EscapesAndConvertsEachKindOfText) {
  struct Case {
    std::string_view label;
    std::string_view utf8;
    std::string_view text;
    std::string_view attribute;
    std::string_view none;
  };
  const Case cases[] = {
      {"empty", "", "", "", ""},
      {"plain ASCII", "Pers x1 '/=?", "Pers x1 '/=?", "Pers x1 '/=?", "Pers x1 '/=?"},
      {"markup", "<a&b>", "&lt;a&amp;b&gt;", "&lt;a&amp;b&gt;", "<a&b>"},
      {"quote", "\"", "\"", "&quot;", "\""},
      {"blanks", "\n\r\t", "\n&#13;\t", "&#10;&#13;&#9;", "\n\r\t"},
      {"Cyrillic, two bytes each in UTF-8", "Жж Ёё", "\xC6\xE6 \xA8\xB8", "\xC6\xE6 \xA8\xB8",
       "\xC6\xE6 \xA8\xB8"},
      {"signs three bytes long in UTF-8", "№€—", "\xB9\x88\x97", "\xB9\x88\x97", "\xB9\x88\x97"},
      {"no-break space", "\xC2\xA0", "\xA0", "\xA0", "\xA0"},
      {"Latin-1 letter the code page lacks", "é", "&#233;", "&#233;", "&#233;"},
      {"the control character the code page leaves out", "\xC2\x98", "&#152;", "&#152;", "&#152;"},
      {"CJK ideograph", "中", "&#20013;", "&#20013;", "&#20013;"},
      {"four bytes long in UTF-8", "\U0001F600", "&#128512;", "&#128512;", "&#128512;"},
      {"everything mixed", "a<Ж中\"\n", "a&lt;\xC6&#20013;\"\n", "a&lt;\xC6&#20013;&quot;&#10;",
       "a<\xC6&#20013;\"\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Converted(c.utf8, Escape::Text), c.text) << c.label;
    EXPECT_EQ(Converted(c.utf8, Escape::Attribute), c.attribute) << c.label;
    EXPECT_EQ(Converted(c.utf8, Escape::None), c.none) << c.label;
  }
}

// Plain ASCII goes a word at a time: a character to escape, or one beyond ASCII, is still met in
// every place of a longer text, in its first word, a later one or the bytes after the last.
TEST(Windows1251TextTest, EscapesACharacterInEveryPlaceOfALongerText) {
  struct Case {
    std::string_view utf8;
    Escape escape;
    std::string_view written;
  };
  const Case cases[] = {
      {"<", Escape::Text, "&lt;"},
      {">", Escape::Text, "&gt;"},
      {"&", Escape::Text, "&amp;"},
      {"\r", Escape::Text, "&#13;"},
      {"\"", Escape::Text, "\""},
      {"\n", Escape::Text, "\n"},
      {"\"", Escape::Attribute, "&quot;"},
      {"\n", Escape::Attribute, "&#10;"},
      {"\t", Escape::Attribute, "&#9;"},
      {"<", Escape::Attribute, "&lt;"},
      {"<", Escape::None, "<"},
      {"Ж", Escape::None, "\xC6"},
      {"Ж", Escape::Text, "\xC6"},
      {"中", Escape::Attribute, "&#20013;"},
  };
  const std::string plain = "0123456789abcdefg";  // two words and a byte
  for (const Case& c : cases) {
    for (std::size_t place = 0; place <= plain.size(); ++place) {
      const std::string utf8 = plain.substr(0, place) + std::string(c.utf8) + plain.substr(place);
      const std::string written =
          plain.substr(0, place) + std::string(c.written) + plain.substr(place);
      EXPECT_EQ(Converted(utf8, c.escape), written) << c.written << " at " << place;
    }
  }
}

// Each byte of the code page's upper half comes back from the character it stands for.
TEST(Windows1251TextTest, WritesEveryCharacterOfTheCodePageAsItsByte) {
  std::string expected;
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    if (byte != 0x98) expected += static_cast<char>(byte);  // 0x98 stands for no character
  }
  // The characters in the code page's order, from its published table.
  const std::string_view utf8 =
      "ЂЃ‚ѓ„…†‡€‰Љ‹ЊЌЋЏђ‘’“”•–—™љ›њќћџ\xC2\xA0ЎўЈ¤Ґ¦§Ё©Є«¬\xC2\xAD®Ї°±Ііґµ¶·ё№є»јЅѕї"
      "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдежзийклмнопрстуфхцчшщъыьэюя";
  EXPECT_EQ(Converted(utf8, Escape::Text), expected);
}

// References are longer than what they stand for: a long text of them grows the buffer many
// times over while it is written.
TEST(Windows1251TextTest, GrowsForTextsOfManyReferences) {
  std::string utf8;
  std::string expected;
  for (int i = 0; i < 5000; ++i) {
    utf8 += "中Ж&";
    expected += "&#20013;\xC6&amp;";
  }
  Windows1251Text text;
  text.AppendBytes("<r>");
  text.Append(utf8, Escape::Text);
  text.AppendBytes("</r>");
  EXPECT_EQ(text.View(), "<r>" + expected + "</r>");
}

TEST(Windows1251TextTest, RefusesTextThatIsNotUtf8AndKeepsTheBytes) {
  const std::string_view malformed[] = {
      "\x80",  // a continuation byte first
      "\xD0",  // cut short at the end
      "\xD0"
      "A",                 // a lead byte without its continuation
      "\xC0\xAF",          // overlong, two bytes
      "\xE0\x80\xAF",      // overlong, three bytes
      "\xED\xA0\x80",      // a surrogate
      "\xF4\x90\x80\x80",  // beyond U+10FFFF
      "\xF5\x80\x80\x80",  // a lead byte no character has
      "\xFF",
  };
  for (std::string_view bad : malformed) {
    for (Escape escape : {Escape::Text, Escape::Attribute, Escape::None}) {
      Windows1251Text text;
      text.AppendBytes("kept");
      EXPECT_THROW(text.Append("ab\xC6\xB6" + std::string(bad) + "cd", escape), XmlError)
          << testing::PrintToString(bad);
      EXPECT_EQ(text.View(), "kept") << testing::PrintToString(bad);
    }
  }
}

TEST(Windows1251TextTest, TellsWhereTheTextIsBroken) {
  Windows1251Text text;
  try {
    text.Append("ab\xC3(", Escape::Text);
    FAIL() << "no error";
  } catch (const XmlError& error) {
    EXPECT_STREQ(error.what(),
                 "cannot write text that is not well-formed UTF-8: the byte 0xC3 at offset 2 of 4 "
                 "starts no character");
  }
}

// Replacing and taking bytes from the front keep the room behind the bytes, so that appending
// afterwards continues right after them.
TEST(Windows1251TextTest, ReplacesAndTakesBytesWhereTheyStand) {
  Windows1251Text text;
  text.AppendBytes("<e a=\"1\" b=\"2\"");
  text.Replace(6, 1, "longer");
  EXPECT_EQ(text.View(), "<e a=\"longer\" b=\"2\"");
  text.Replace(6, 6, "");
  text.Append("/>Ж", Escape::None);
  EXPECT_EQ(text.View(), "<e a=\"\" b=\"2\"/>\xC6");

  EXPECT_EQ(text.TakeFront(3), "<e ");
  EXPECT_EQ(text.View(), "a=\"\" b=\"2\"/>\xC6");
  text.AppendBytes("!");
  EXPECT_EQ(text.TakeFront(text.Size()), "a=\"\" b=\"2\"/>\xC6!");
  EXPECT_EQ(text.Size(), 0u);
  text.AppendBytes("next");
  EXPECT_EQ(text.View(), "next");
}

}  // namespace
}  // namespace tomil

// windows-1251 goes through the code page's table in both directions; texts long enough to cross
// libxml2's chunk boundaries at every kind of character must come out exactly as iconv would make
// them, with a character reference for each character the code page lacks.

#include <gtest/gtest.h>
#include <iconv.h>

#include <random>
#include <string>

#include "testing/scratch_dir.h"
#include "text/windows1251.h"
#include "xml/xml_document.h"
#include "xml/xml_output.h"

namespace tomil {
namespace {

using testing::ScratchDir;

// A text of ASCII, Cyrillic, typographic signs, and characters windows-1251 lacks.
std::string MixedText(std::size_t characters, unsigned seed) {
  const char* pieces[] = {"a", "Z", "7", " ", "Ж", "ё", "№", "—", "€", "中", "😀", "ł", "=", "+/"};
  std::mt19937 random(seed);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
  std::string text;
  for (std::size_t i = 0; i < characters; ++i) text += pieces[pick(random)];
  return text;
}

// The expected windows-1251 bytes of a text: iconv for what the code page holds, a character
// reference for the rest.
std::string ExpectedWindows1251(const std::string& utf8) {
  iconv_t to_1251 = iconv_open("WINDOWS-1251", "UTF-8");
  iconv_t to_utf32 = iconv_open("UTF-32LE", "UTF-8");
  std::string result;
  for (std::size_t i = 0; i < utf8.size();) {
    unsigned char lead = static_cast<unsigned char>(utf8[i]);
    std::size_t size = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    std::string character = utf8.substr(i, size);
    i += size;
    char out[8];
    char* in_ptr = character.data();
    char* out_ptr = out;
    std::size_t in_left = character.size();
    std::size_t out_left = sizeof out;
    if (iconv(to_1251, &in_ptr, &in_left, &out_ptr, &out_left) != static_cast<std::size_t>(-1)) {
      result.append(out, out_ptr);
      continue;
    }
    iconv(to_1251, nullptr, nullptr, nullptr, nullptr);
    unsigned char code[4] = {};
    in_ptr = character.data();
    in_left = character.size();
    out_ptr = reinterpret_cast<char*>(code);
    out_left = sizeof code;
    iconv(to_utf32, &in_ptr, &in_left, &out_ptr, &out_left);
    result += "&#" + std::to_string(code[0] | code[1] << 8 | code[2] << 16) + ";";
  }
  iconv_close(to_1251);
  iconv_close(to_utf32);
  return result;
}

// The converter carries the code page as a table of its own (Windows has no iconv to build it
// from); every byte must mean what the system's converter says it means.
TEST(Windows1251Table, EveryByteIsTheSystemConvertersCharacter) {
  iconv_t to_utf32 = iconv_open("UTF-32LE", "WINDOWS-1251");
  ASSERT_NE(to_utf32, reinterpret_cast<iconv_t>(-1));
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    char in = static_cast<char>(byte);
    unsigned char out[4] = {};
    char* in_ptr = &in;
    char* out_ptr = reinterpret_cast<char*>(out);
    std::size_t in_left = 1;
    std::size_t out_left = sizeof out;
    const bool defined =
        iconv(to_utf32, &in_ptr, &in_left, &out_ptr, &out_left) != static_cast<std::size_t>(-1);
    const char32_t expected = defined ? out[0] | out[1] << 8 | out[2] << 16 : 0;
    EXPECT_EQ(Windows1251().upper[byte - 0x80], expected) << "byte " << byte;
    if (defined) {
      EXPECT_EQ(Windows1251().bytes[expected], byte) << "byte " << byte;
    }
  }
  iconv_close(to_utf32);
}

TEST(Windows1251Table, LongMixedTextsAreWrittenAsIconvWouldWithReferencesForTheRest) {
  for (std::size_t characters : {1u, 100u, 4000u, 40000u}) {
    const std::string text = MixedText(characters, static_cast<unsigned>(characters));
    OutputDocument document;
    document.CreateDocument("1.0");
    document.DeclareEncoding("windows-1251");
    document.AddTopElement("r").WriteText(text);

    EXPECT_EQ(document.Finish(), "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<r>" +
                                     ExpectedWindows1251(text) + "</r>\n")
        << characters << " characters";
  }
}

TEST(Windows1251Table, LongWindows1251TextsAreReadBackExactly) {
  ScratchDir dir;
  for (std::size_t characters : {1u, 5000u, 70000u}) {
    const std::string text = MixedText(characters, 7u + static_cast<unsigned>(characters));
    OutputDocument written;
    written.CreateDocument("1.0");
    written.DeclareEncoding("windows-1251");
    written.AddTopElement("r").WriteText(text);
    dir.Write("round.xml", written.Finish());

    XmlDocument read;
    read.OpenFile(dir.File("round.xml"));
    EXPECT_EQ(read.TopNodes().At(0).ReadText(), text) << characters << " characters";
  }
}

}  // namespace
}  // namespace tomil

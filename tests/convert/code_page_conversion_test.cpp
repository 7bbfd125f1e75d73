// An export in any code page the converter reads, or in UCS-2, converts to the very files that the
// same export in windows-1251 converts to: names and attribute values in the characters the code
// page shares with windows-1251, around a picture long enough to be read back from the source.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "convert/conversion_fixture.h"
#include "text/code_page_tables.h"

namespace tomil::testing {
namespace {

// The characters both code pages hold, from U+00A0 up (no control characters).
std::u32string SharedCharacters(const CodePage& page) {
  std::u32string shared;
  for (char32_t code : page.upper) {
    if (code >= 0xA0 && Windows1251().bytes[code] != 0) shared += code;
  }
  return shared;
}

// The export, as code points: characters in a tree's attribute and in names before and after a
// picture of 6,000 Base64 characters.
std::u32string Export(std::string_view encoding, const std::u32string& characters) {
  std::u32string text = U"<?xml version=\"1.0\" encoding=\"";
  text.append(encoding.begin(), encoding.end());
  std::u32string pictures;
  for (int i = 0; i < 1500; ++i) pictures += U"QUJD";
  text += U"\"?>\n<tomilrecord date=\"2024-05-06\">\n  <tree file=\"" + characters +
          U".tre\" root=\"1\"/>\n  <Pers>\n"
          U"    <p id=\"1\" x1=\"20\" y1=\"20\" x2=\"160\" y2=\"110\">\n"
          U"      <surname>" +
          characters +
          U"</surname>\n"
          U"      <photo b64=\"T\">" +
          pictures +
          U"</photo>\n      <file>p1.jpg</file>\n"
          U"      <note kind=\"" +
          characters + U"\">Name " + characters +
          U"</note>\n"
          U"    </p>\n    <p id=\"2\"><surname>" +
          characters + U"</surname><father id=\"1\"/></p>\n  </Pers>\n</tomilrecord>\n";
  return text;
}

std::string InCodePage(const std::u32string& text, const std::array<char32_t, 128>& upper) {
  std::string bytes;
  for (char32_t code : text) {
    if (code < 0x80) {
      bytes += static_cast<char>(code);
      continue;
    }
    const auto* at = std::find(upper.begin(), upper.end(), code);
    if (at == upper.end()) throw std::logic_error("the code page lacks a character of the text");
    bytes += static_cast<char>(0x80 + (at - upper.begin()));
  }
  return bytes;
}

// UCS-2 in either byte order, with or without a byte order mark.
std::string InUcs2(const std::u32string& text, bool big_endian, bool mark) {
  std::string bytes;
  for (char32_t code : (mark ? U"\uFEFF" : U"") + text) {
    const char high = static_cast<char>(code >> 8);
    const char low = static_cast<char>(code & 0xFF);
    bytes += big_endian ? high : low;
    bytes += big_endian ? low : high;
  }
  return bytes;
}

// XML's encoding names are a letter and then letters, digits and ".-_" (no "8859_5" or
// "ISO_8859-5:1988", which iconv knows too).
std::string LastDeclarableName(const CodePage& page) {
  std::string last;
  for (std::size_t at = 0; at < page.names.size();) {
    const std::size_t end = std::min(page.names.find(' ', at), page.names.size());
    std::string name(page.names.substr(at, end - at));
    at = end + 1;
    const auto allowed = [](char c) {
      return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_';
    };
    if (!std::isalpha(static_cast<unsigned char>(name[0])) ||
        !std::all_of(name.begin(), name.end(), allowed)) {
      continue;
    }
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    last = name;
  }
  return last;
}

class CodePageConversionTest : public ConversionTest {
 protected:
  // The files the pass writes for source, by name, in a fresh output folder.
  std::map<std::string, std::string> ConvertedFiles(const std::string& source) {
    std::filesystem::remove_all(PathFromUtf8(state_.OutputDir));
    std::filesystem::create_directory(PathFromUtf8(state_.OutputDir));
    WriteSource(source);
    try {
      ConvertTree(state_, options_);
    } catch (...) {
      state_.XMLDoc1.Close();
      throw;
    }
    state_.XMLDoc1.Close();
    std::map<std::string, std::string> files;
    for (const std::string& name : OutputNames()) files[name] = OutputBytes(name);
    return files;
  }

  std::map<std::string, std::string> InWindows1251(const std::u32string& characters) {
    return ConvertedFiles(InCodePage(Export("windows-1251", characters), Windows1251().upper));
  }
};

TEST_F(CodePageConversionTest, EveryCodePageGivesTheFilesOfWindows1251) {
  for (const CodePage& page : kCodePages) {
    // The last of its names that a declaration can hold, in lower case: any name in any case must
    // do.
    const std::string name = LastDeclarableName(page);
    SCOPED_TRACE(name);
    const std::u32string characters = SharedCharacters(page);
    const auto expected = InWindows1251(characters);
    ASSERT_EQ(expected.size(), 4u);  // the summary, two persons and the picture
    EXPECT_EQ(ConvertedFiles(InCodePage(Export(name, characters), page.upper)), expected);
  }
}

TEST_F(CodePageConversionTest, UcsTwoGivesTheFilesOfWindows1251InEitherByteOrder) {
  std::u32string characters;
  for (char32_t code : Windows1251().upper) {
    if (code >= 0xA0) characters += code;
  }
  const auto expected = InWindows1251(characters);
  struct Case {
    std::string_view encoding;
    bool big_endian;
    bool mark;
  };
  for (const Case& c :
       {Case{"UCS-2", false, true}, Case{"ucs2", false, false}, Case{"UCS-2LE", false, true},
        Case{"UCS-2BE", true, true}, Case{"UCS-2BE", true, false}, Case{"UnicodeBig", true, false},
        Case{"UTF16LE", false, false}, Case{"UTF-16", true, true}}) {
    SCOPED_TRACE(std::string(c.encoding) + (c.big_endian ? " big-endian" : " little-endian") +
                 (c.mark ? " with its mark" : ""));
    EXPECT_EQ(ConvertedFiles(InUcs2(Export(c.encoding, characters), c.big_endian, c.mark)),
              expected);
  }
}

TEST_F(CodePageConversionTest, AnEncodingNobodyKnowsIsRefusedByName) {
  try {
    ConvertedFiles(InCodePage(Export("x-nonsense", U"\u0416"), Windows1251().upper));
    FAIL() << "converted";
  } catch (const Error& error) {
    EXPECT_NE(std::string(error.what()).find("x-nonsense"), std::string::npos) << error.what();
  }
}

}  // namespace
}  // namespace tomil::testing

/*
 * Checks DecodeUtf8 on one table of short byte strings. Each row is decoded from its first byte,
 * with the end of the string as the limit, and the size returned says whether a character starts
 * there and how many bytes it takes. The code point is compared just for well-formed rows.
 */
#include "text/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace tomil {
namespace {

// bytes is a std::string so that it can hold a zero byte; the Nul row builds it by length, as a
// literal "\0" would arrive empty.
struct Utf8Case {
  const char* label;
  std::string bytes;
  char32_t code;     // when well-formed
  std::size_t size;  // 0: starts no character
};

class Utf8Test : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Test, DecodesTheCharacterAtTheStart) {
  const std::string& bytes = GetParam().bytes;
  // Unsigned bytes keep values from 0x80 up positive where plain char is signed.
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  const Utf8Character character = DecodeUtf8(in, in + bytes.size());
  EXPECT_EQ(character.size, GetParam().size);
  if (GetParam().size != 0) {
    EXPECT_EQ(character.code, GetParam().code);
  }
}

// The ill-formed rows sit just past the valid edges. E0 A0 80 is U+0800, while E0 9F BF would be
// U+07FF, which fits in two bytes; ED A0 80 would be U+D800, and F4 90 80 80 would be 0x110000.
// Labels become test names, so they must be unique and hold no blanks or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Table, Utf8Test,
    ::testing::Values(
        // Well-formed, at the edges of each length, followed by more text.
        Utf8Case{"Ascii", "Az", U'A', 1}, Utf8Case{"Nul", std::string(1, '\0'), 0, 1},
        Utf8Case{"LastAscii", "\x7F", 0x7F, 1}, Utf8Case{"FirstOfTwo", "\xC2\x80", 0x80, 2},
        Utf8Case{"Cyrillic", "\xD0\x98x", 0x418, 2}, Utf8Case{"LastOfTwo", "\xDF\xBF", 0x7FF, 2},
        Utf8Case{"FirstOfThree", "\xE0\xA0\x80", 0x800, 3},
        Utf8Case{"BeforeSurrogates", "\xED\x9F\xBF", 0xD7FF, 3},
        Utf8Case{"AfterSurrogates", "\xEE\x80\x80", 0xE000, 3},
        Utf8Case{"LastOfThree", "\xEF\xBF\xBF", 0xFFFF, 3},
        Utf8Case{"FirstOfFour", "\xF0\x90\x80\x80", 0x10000, 4},
        Utf8Case{"LastCodePoint", "\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
        // Ill-formed.
        Utf8Case{"LoneContinuation", "\x80", 0, 0}, Utf8Case{"OverlongLeadC0", "\xC0\x80", 0, 0},
        Utf8Case{"OverlongLeadC1", "\xC1\xBF", 0, 0},
        Utf8Case{"OverlongThree", "\xE0\x9F\xBF", 0, 0},
        Utf8Case{"OverlongFour", "\xF0\x8F\xBF\xBF", 0, 0},
        Utf8Case{"FirstSurrogate", "\xED\xA0\x80", 0, 0},
        Utf8Case{"LastSurrogate", "\xED\xBF\xBF", 0, 0},
        Utf8Case{"AboveLastCodePoint", "\xF4\x90\x80\x80", 0, 0},
        Utf8Case{"LeadF5", "\xF5\x80\x80\x80", 0, 0}, Utf8Case{"LeadFF", "\xFF", 0, 0},
        Utf8Case{"MissingContinuation", "\xD0x", 0, 0},
        Utf8Case{"ContinuationMissingInside", "\xE2\x84x", 0, 0},
        Utf8Case{"TruncatedTwo", "\xD0", 0, 0}, Utf8Case{"TruncatedThree", "\xE2\x84", 0, 0},
        Utf8Case{"TruncatedFour", "\xF0\x90\x80", 0, 0}),
    [](const auto& param_info) { return std::string(param_info.param.label); });

}  // namespace
}  // namespace tomil

/*
 * Checks DecodeBase64 in three ways: against a table of hand-written results, by decoding what the
 * local Encode wrote, and against DecodeOneAtATime, a slow reference for random texts. Encode and
 * the reference both take a symbol's value from its place in kStandardAlphabet, so neither leans
 * on the decoder under test. The random data comes from generators with fixed seeds, so a failing
 * text comes up again on the next run. Throughout, the decoder is expected to skip what is no
 * symbol, pads included, rather than stop there.
 */
#include "text/base64.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

namespace tomil {
namespace {

// The order matters: a symbol's index is its six-bit value, for encoding and for the reference
// decoder alike.
constexpr std::string_view kStandardAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

Bytes BytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Steps by three, two digits and a separator, so pairs must be parted by exactly one character.
// The last pair needs none after it: "41 04 10" is read at 0, 3 and 6.
Bytes HexBytes(std::string_view hex) {
  Bytes bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 3) {
    bytes.push_back(
        static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  }
  return bytes;
}

// A plain padded encoder, written independently of the decoder, optionally breaking lines.
std::string Encode(const Bytes& bytes, std::string_view alphabet, std::size_t line_length = 0,
                   std::string_view line_break = "\r\n") {
  std::string symbols;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t count = std::min<std::size_t>(3, bytes.size() - i);
    // Bytes missing from the last group count as zero, so the bits that pad out its last symbol
    // are zero too.
    std::uint32_t group = 0;
    for (std::size_t k = 0; k < 3; ++k) {
      group = (group << 8) | (k < count ? bytes[i + k] : 0);
    }
    // A group of count bytes fills count + 1 symbols and the rest become "=". For the single byte
    // 0x61 the group is 0x610000, whose top two sextets are 24 and 16, giving "YQ==".
    for (std::size_t k = 0; k < 4; ++k) {
      symbols += k <= count ? alphabet[(group >> (18 - 6 * k)) & 63] : '=';
    }
  }
  if (line_length == 0) {
    return symbols;
  }
  std::string text;
  // The break follows the last line too, and substr cuts that line short if need be. Empty input
  // yields no line and so no break.
  for (std::size_t pos = 0; pos < symbols.size(); pos += line_length) {
    text += symbols.substr(pos, line_length);
    text += line_break;
  }
  return text;
}

// The same count and seed give the same bytes, as the standard fixes the output of mt19937; the
// low eight bits of each draw are kept.
Bytes RandomBytes(std::size_t count, std::uint32_t seed) {
  std::mt19937 random(seed);
  Bytes bytes(count);
  for (auto& byte : bytes) {
    byte = static_cast<std::uint8_t>(random());
  }
  return bytes;
}

struct DecodeCase {
  const char* why;
  std::string input;
  Bytes expected;
};

class DecodeBase64Cases : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeBase64Cases, DecodesLeniently) {
  const DecodeCase& c = GetParam();
  EXPECT_EQ(DecodeBase64(c.input), c.expected) << c.why;
}

// Long enough to run through whole groups of four as well as the one-character path.
const std::string kLongText = "TWFueSBoYW5kcyBtYWtlIGxpZ2h0IHdvcmsu";
// 27 bytes, that is nine whole groups or 36 symbols, with no remainder at the end.
const Bytes kLongBytes = BytesOf("Many hands make light work.");

// Some rows are worth working out. "QR==" holds 16 and 17, the bits 010000 010001: the first eight
// are 0x41 and the last four are dropped. In "QQ==QQ==" the pads do not close a group, so the four
// Qs join into one and give 41 04 10 instead of 41 twice.
INSTANTIATE_TEST_SUITE_P(
    Table, DecodeBase64Cases,
    ::testing::Values(
        DecodeCase{"no symbols", "", {}}, DecodeCase{"one whole group", "YWJj", BytesOf("abc")},
        DecodeCase{"a blank is skipped", "YW Jj", BytesOf("abc")},
        DecodeCase{"a line break is skipped", "YW\nJj", BytesOf("abc")},
        DecodeCase{"tabs and CRLF are skipped", "\tY\r\nWJ\x01j ", BytesOf("abc")},
        DecodeCase{"pad characters are skipped", "YWJjZA==", BytesOf("abcd")},
        DecodeCase{"two pending symbols give one byte", "YWJjZA", BytesOf("abcd")},
        DecodeCase{"padded, three pending symbols", "YWJjZGU=", BytesOf("abcde")},
        DecodeCase{"three pending symbols give two bytes", "YWJjZGU", BytesOf("abcde")},
        DecodeCase{"a lone trailing symbol is dropped", "YWJjZ", BytesOf("abc")},
        DecodeCase{"a lone symbol gives nothing", "Q", {}},
        DecodeCase{"non-zero trailing bits are dropped", "QR==", HexBytes("41")},
        DecodeCase{"three symbols' trailing bits are dropped",
                   "QUJD"
                   "QUL",
                   HexBytes("41 42 43 41 42")},
        DecodeCase{"= ends nothing", "QQ==QQ==", HexBytes("41 04 10")},
        DecodeCase{"a pad inside a group is skipped", "YW=Jj", BytesOf("abc")},
        DecodeCase{"codes 127 to 255 are skipped", "Y\x7FW\x80J\xC0j\xFF", BytesOf("abc")},
        DecodeCase{"other punctuation is skipped", "Y!W~J-j_.", BytesOf("abc")},
        DecodeCase{"+ and / are 62 and 63", "+/+/", HexBytes("FB FF BF")},
        DecodeCase{"URL-safe - and _ are no symbols", "-_-_AAAA", HexBytes("00 00 00")},
        DecodeCase{"a long run of whole groups", kLongText, kLongBytes},
        DecodeCase{"a long run broken at odd places",
                   "TWF\r\nueSB oYW5kcyBt\nYWtlIG=xpZ2h0IHdvcmsu", kLongBytes},
        DecodeCase{"every group broken by noise", "T\x80WFu!eSBo\nYW5k", BytesOf("Many hand")}));

// A line_length of 0 means unbroken text, and line_break is then unused.
struct RoundTrip {
  std::size_t length;
  std::size_t line_length;
  std::string_view line_break;
};

class DecodeBase64RoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(DecodeBase64RoundTrip, WellFormedTextGivesBackTheEncodedBytes) {
  const RoundTrip& p = GetParam();
  // The seed follows from the length, so the rows of 1000 bytes encode the same data and differ in
  // their line breaks alone.
  const Bytes bytes = RandomBytes(p.length, static_cast<std::uint32_t>(p.length + 1));
  const std::string text = Encode(bytes, kStandardAlphabet, p.line_length, p.line_break);

  const Bytes decoded = DecodeBase64(text);

  EXPECT_EQ(decoded, bytes);
  EXPECT_LE(decoded.size(), text.size());
}

// Test names must be unique within a suite and hold just letters, digits and underscores, so the
// break is spelled out: 1000 bytes in lines of 76 ended by "\n" become Bytes1000_Lines76LF.
std::string RoundTripName(const ::testing::TestParamInfo<RoundTrip>& info) {
  const RoundTrip& p = info.param;
  std::string name = "Bytes" + std::to_string(p.length);
  if (p.line_length != 0) {
    name += "_Lines" + std::to_string(p.line_length) + (p.line_break == "\n" ? "LF" : "CRLF");
  }
  return name;
}

// 57 bytes make 76 symbols, exactly one full line, and 58 spill four symbols onto a second. Lines
// of 77 are no multiple of four, so their breaks fall inside groups.
INSTANTIATE_TEST_SUITE_P(Lengths, DecodeBase64RoundTrip,
                         ::testing::Values(RoundTrip{0, 0, ""}, RoundTrip{1, 0, ""},
                                           RoundTrip{2, 0, ""}, RoundTrip{3, 0, ""},
                                           RoundTrip{57, 0, ""}, RoundTrip{1000, 0, ""},
                                           RoundTrip{1, 76, "\r\n"}, RoundTrip{2, 76, "\r\n"},
                                           RoundTrip{57, 76, "\r\n"}, RoundTrip{58, 76, "\r\n"},
                                           RoundTrip{1000, 76, "\r\n"}, RoundTrip{1000, 76, "\n"},
                                           RoundTrip{1001, 77, "\n"}),
                         RoundTripName);

TEST(DecodeBase64, OutputIsNeverLongerThanInput) {
  // Symbols only is the densest input; every partial-group remainder included.
  std::mt19937 random(7);
  for (std::size_t length = 0; length < 40; ++length) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) {
      text += kStandardAlphabet[random() % 64];
    }
    // A remainder of two or three symbols gives one or two bytes, and a single one gives none: 7
    // symbols make 3 + 2 = 5 bytes, 5 make 3. Remainder 0 is split off because 0 - 1 would wrap in
    // unsigned arithmetic.
    const std::size_t expected = length / 4 * 3 + (length % 4 == 0 ? 0 : length % 4 - 1);
    const Bytes decoded = DecodeBase64(text);
    EXPECT_EQ(decoded.size(), expected) << text;
    EXPECT_LE(decoded.size(), text.size()) << text;
  }
}

// The decoding as plainly as it can be written, one character at a time: what is no symbol of
// the alphabet is skipped, four symbols give three bytes, and a partial group at the end gives the
// whole bytes it carries.
Bytes DecodeOneAtATime(std::string_view text) {
  Bytes bytes;
  std::uint32_t bits = 0;
  int symbols = 0;
  for (const char c : text) {
    // The view leaves out the literal's closing zero, so code 0 is not found and is skipped like
    // other non-symbols.
    const std::size_t value = kStandardAlphabet.find(c);
    if (value == std::string_view::npos) continue;
    bits = bits << 6 | static_cast<std::uint32_t>(value);
    if (++symbols < 4) continue;
    for (const int shift : {16, 8, 0}) bytes.push_back(static_cast<std::uint8_t>(bits >> shift));
    bits = 0;
    symbols = 0;
  }
  // Two symbols hold 12 bits, of which the low 4 are dropped; three hold 18, of which the low 2
  // are. "QR" gives 16 * 64 + 17 = 1041, and 1041 >> 4 is 0x41. One symbol holds 6 bits, too few
  // for a byte.
  if (symbols == 2) bytes.push_back(static_cast<std::uint8_t>(bits >> 4));
  if (symbols == 3) {
    bytes.push_back(static_cast<std::uint8_t>(bits >> 10));
    bytes.push_back(static_cast<std::uint8_t>(bits >> 2));
  }
  return bytes;
}

// Takes the generator by reference so that successive calls go on with its sequence and give
// different texts.
std::string RandomSymbols(std::size_t count, std::mt19937& random) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += kStandardAlphabet[random() % 64];
  return text;
}

// Long runs of symbols are decoded many at a time; any code among them, wherever it stands in such
// a run, must come out as it does alone.
TEST(DecodeBase64, EveryCodeInALongRunOfSymbolsDecodesAsOneAtATime) {
  std::mt19937 random(5);
  for (int code = 0; code < 256; ++code) {
    // The places lie at and beside multiples of 4 and 32, and all are within the 100 symbols, as
    // insert requires. A code that is itself a symbol shifts the later groups and leaves the 101st
    // symbol alone at the end, to be dropped.
    for (const std::size_t at : {0, 1, 3, 4, 15, 31, 32, 33, 63, 64, 95}) {
      std::string text = RandomSymbols(100, random);
      text.insert(at, 1, static_cast<char>(code));
      ASSERT_EQ(DecodeBase64(text), DecodeOneAtATime(text)) << "code " << code << " at " << at;
    }
  }
}

TEST(DecodeBase64, SymbolsMixedWithOtherCodesDecodeAsOneAtATime) {
  std::mt19937 random(9);
  constexpr std::string_view kOthers = " \t\r\n=-_.!\x7F\x80\xC0\xFF";
  for (int round = 0; round < 400; ++round) {
    const std::size_t length = random() % 300;
    // From texts of symbols only, which are decoded as whole runs, to ones mostly of other codes.
    const unsigned other_share = random() % 4 == 0 ? 0 : random() % 60;
    std::string text;
    for (std::size_t i = 0; i < length; ++i) {
      // other_share is a percentage: with 25, about a quarter of the characters come from kOthers,
      // and with 0 none do.
      text += random() % 100 < other_share ? kOthers[random() % kOthers.size()]
                                           : kStandardAlphabet[random() % 64];
    }
    ASSERT_EQ(DecodeBase64(text), DecodeOneAtATime(text)) << text;
  }
}

// Ten bytes leave the last zero alone in its group, encoded as "AA==", which must still give one
// byte.
TEST(DecodeBase64, ZeroBytesSurviveAnywhere) {
  const Bytes bytes = HexBytes("00 00 41 00 42 00 00 00 43 00");
  EXPECT_EQ(DecodeBase64(Encode(bytes, kStandardAlphabet)), bytes);
  EXPECT_EQ(DecodeBase64("AAAA"), HexBytes("00 00 00"));
}

}  // namespace
}  // namespace tomil

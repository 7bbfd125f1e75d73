/*
 * Answers whether a UTF-8 text can be written in windows-1251, from a table that maps code points
 * to bytes and the upper bytes back to code points. The table is built on the first request: ASCII
 * is copied straight in, and iconv is asked for each byte from 0x80 to 0xFF. A zero entry means
 * that the code page has no place for the character.
 */
#include "support/windows1251.h"

#include <iconv.h>

#include <memory>

namespace tomil {
namespace {

// The code point that one byte stands for, through the system's converter; 0 when undefined.
char32_t Decode(iconv_t converter, unsigned char byte) {
  char in = static_cast<char>(byte);
  unsigned char out[4] = {};
  char* in_ptr = &in;
  char* out_ptr = reinterpret_cast<char*>(out);
  std::size_t in_left = 1;
  std::size_t out_left = sizeof out;
  if (iconv(converter, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<std::size_t>(-1)) {
    return 0;
  }
  // UTF-32LE puts the lowest byte first, so shifting the bytes together gives the same code point
  // on any host.
  return out[0] | (out[1] << 8) | (out[2] << 16) | (static_cast<char32_t>(out[3]) << 24);
}

std::unique_ptr<Windows1251Table> BuildTable() {
  auto table = std::make_unique<Windows1251Table>();
  for (char32_t c = 0; c < 0x80; ++c) table->bytes[c] = static_cast<std::uint8_t>(c);
  iconv_t converter = iconv_open("UTF-32LE", "WINDOWS-1251");
  if (converter == reinterpret_cast<iconv_t>(-1)) return table;
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    char32_t code = Decode(converter, static_cast<unsigned char>(byte));
    table->upper[byte - 0x80] = code;
    // An undefined byte decodes to 0 and must not claim the entry of U+0000; a code point past the
    // end of the table has no entry to set.
    if (code != 0 && code < table->bytes.size())
      table->bytes[code] = static_cast<std::uint8_t>(byte);
  }
  iconv_close(converter);
  return table;
}

// Reads one code point of well-formed UTF-8 starting at text[i] and advances i past it.
char32_t NextCodePoint(std::string_view text, std::size_t& i) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char lead = byte(i);
  int length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  // The shift leaves only the payload bits of the lead byte. For D0 AF the length is 2 and the
  // mask 0x1F, so 0x10 is kept; adding the low six bits of AF, 0x2F, gives 0x42F.
  char32_t code = lead & (0x7F >> length);
  for (int k = 1; k < length && i + k < text.size(); ++k) code = (code << 6) | (byte(i + k) & 0x3F);
  i += length;
  return code;
}

}  // namespace

const Windows1251Table& Windows1251() {
  // Initialisation of a local static runs once even when several threads come here together.
  static const std::unique_ptr<Windows1251Table> table = BuildTable();
  return *table;
}

bool FitsWindows1251(std::string_view utf8) {
  for (std::size_t i = 0; i < utf8.size();) {
    // ASCII needs no lookup, and NextCodePoint takes any lead below 0xE0 for a two-byte sequence,
    // so these bytes must not reach it.
    if (static_cast<unsigned char>(utf8[i]) < 0x80) {
      ++i;
      continue;
    }
    char32_t code = NextCodePoint(utf8, i);
    if (code >= Windows1251().bytes.size() || Windows1251().bytes[code] == 0) return false;
  }
  return true;
}

}  // namespace tomil

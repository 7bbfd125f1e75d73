#include "support/windows1251.h"

#include <iconv.h>

#include <bitset>
#include <cstdint>

namespace tomil {
namespace {

// Every code point that windows-1251 can hold lies in the Basic Multilingual Plane.
using CodePointSet = std::bitset<0x10000>;

// The code page's upper half is taken from the system's converter rather than typed in.
CodePointSet BuildWindows1251Set() {
  CodePointSet set;
  for (char32_t c = 0; c < 0x80; ++c) set.set(c);
  iconv_t converter = iconv_open("UTF-32LE", "WINDOWS-1251");
  if (converter == reinterpret_cast<iconv_t>(-1)) return set;
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    char in = static_cast<char>(byte);
    unsigned char out[4] = {};
    char* in_ptr = &in;
    char* out_ptr = reinterpret_cast<char*>(out);
    std::size_t in_left = 1;
    std::size_t out_left = sizeof out;
    if (iconv(converter, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<std::size_t>(-1)) {
      continue;  // a byte the code page leaves undefined
    }
    std::uint32_t code =
        out[0] | (out[1] << 8) | (out[2] << 16) | (static_cast<std::uint32_t>(out[3]) << 24);
    if (code < set.size()) set.set(code);
  }
  iconv_close(converter);
  return set;
}

const CodePointSet& Windows1251Set() {
  static const CodePointSet set = BuildWindows1251Set();
  return set;
}

// Reads one code point of well-formed UTF-8 starting at text[i] and advances i past it.
char32_t NextCodePoint(std::string_view text, std::size_t& i) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char lead = byte(i);
  int length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  char32_t code = lead & (0x7F >> length);
  for (int k = 1; k < length && i + k < text.size(); ++k) code = (code << 6) | (byte(i + k) & 0x3F);
  i += length;
  return code;
}

}  // namespace

bool FitsWindows1251(std::string_view utf8) {
  for (std::size_t i = 0; i < utf8.size();) {
    if (static_cast<unsigned char>(utf8[i]) < 0x80) {
      ++i;
      continue;
    }
    char32_t code = NextCodePoint(utf8, i);
    if (code >= Windows1251Set().size() || !Windows1251Set().test(code)) return false;
  }
  return true;
}

}  // namespace tomil

#pragma once

#include <cstddef>
#include <string>

namespace tomil {

// One character of UTF-8: its code point and its length in bytes, or a length of 0 where the bytes
// start no well-formed character.
struct Utf8Character {
  char32_t code = 0;
  std::size_t size = 0;
};

// How many bytes the character that lead starts takes: 0 for a byte that starts none (a
// continuation byte, or a lead that could only start an overlong form or a code point above
// U+10FFFF).
constexpr std::size_t Utf8Length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead < 0xC2 || lead > 0xF4) return 0;
  return lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

// The character at in, reading no byte at or past end (in < end). Well-formed means the shortest
// form of a code point up to U+10FFFF that is no surrogate, with all its bytes before end.
constexpr Utf8Character DecodeUtf8(const unsigned char* in, const unsigned char* end) {
  const unsigned char lead = *in;
  if (lead < 0x80) return {lead, 1};
  const std::size_t size = Utf8Length(lead);
  if (size == 0 || static_cast<std::size_t>(end - in) < size) return {};
  char32_t code = lead & (0x7Fu >> size);
  for (std::size_t k = 1; k < size; ++k) {
    if ((in[k] & 0xC0) != 0x80) return {};
    code = (code << 6) | (in[k] & 0x3Fu);
  }
  const char32_t least = size == 2 ? 0x80 : size == 3 ? 0x800 : 0x10000;
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  if (code < least || surrogate || code > 0x10FFFF) return {};
  return {code, size};
}

// Appends the UTF-8 form of a code point up to U+10FFFF to out.
inline void AppendUtf8(char32_t code, std::string& out) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace tomil

#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tomil {

// The windows-1251 code page, as a table for converting in both directions.
struct Windows1251Table {
  // The code point of byte 0x80 + i, or 0 where the code page defines no character.
  std::array<char32_t, 128> upper{};
  // The byte of each code point of the Basic Multilingual Plane, or 0 where the code page has
  // none (all of its characters lie there; code point 0 is byte 0).
  std::array<std::uint8_t, 0x10000> bytes{};
};

const Windows1251Table& Windows1251();

// True when every character of the UTF-8 text has a place in the windows-1251 code page, so that
// the text can stand as a name in a windows-1251 document.
bool FitsWindows1251(std::string_view utf8);

}  // namespace tomil

#pragma once

#include <array>
#include <string_view>

namespace tomil {

// A single-byte code page whose lower half is ASCII, as the converter reads it on every platform
// (the tables are made from glibc's iconv by tools/generate_code_pages.py, into
// code_page_tables.h).
struct CodePage {
  // The names a document may declare it by, separated by spaces; the first is the one it is
  // registered under, the others are its aliases. Compared without regard to case.
  std::string_view names;
  // The code point of byte 0x80 + i, or 0 where the code page defines no character.
  std::array<char32_t, 128> upper;
};

}  // namespace tomil

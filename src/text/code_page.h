#pragma once

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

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

// The page's names, the one it is registered under first.
inline std::vector<std::string> NamesOf(const CodePage& page) {
  std::vector<std::string> names;
  for (std::size_t at = 0; at < page.names.size();) {
    const std::size_t end = std::min(page.names.find(' ', at), page.names.size());
    names.emplace_back(page.names.substr(at, end - at));
    at = end + 1;
  }
  return names;
}

}  // namespace tomil

// The code pages' tables are ours on every platform (Windows has no iconv to read them with); on
// Linux every byte must mean what glibc's iconv says it means under every name it knows the code
// page by, and glibc must know every name but the few that Windows exports use beside its own.

#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "text/code_page_tables.h"

namespace tomil {
namespace {

// The code point iconv makes of one byte, or 0 where it refuses the byte.
char32_t IconvCharacter(iconv_t converter, unsigned char byte) {
  char in = static_cast<char>(byte);
  unsigned char out[8] = {};
  char* in_ptr = &in;
  char* out_ptr = reinterpret_cast<char*>(out);
  std::size_t in_left = 1;
  std::size_t out_left = sizeof out;
  const bool converted =
      iconv(converter, &in_ptr, &in_left, &out_ptr, &out_left) != static_cast<std::size_t>(-1);
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  if (!converted || out_left != sizeof out - 4) return 0;
  return out[0] | out[1] << 8 | out[2] << 16 | static_cast<char32_t>(out[3]) << 24;
}

TEST(CodePages, EveryByteIsWhatIconvMakesOfItUnderEveryName) {
  const std::set<std::string> unknown_to_glibc = {"X-MAC-CYRILLIC"};
  for (const CodePage& page : kCodePages) {
    for (const std::string& name : NamesOf(page)) {
      iconv_t converter = iconv_open("UTF-32LE", name.c_str());
      if (converter == reinterpret_cast<iconv_t>(-1)) {
        EXPECT_TRUE(unknown_to_glibc.contains(name)) << name << " is unknown to iconv";
        continue;
      }
      for (int byte = 0; byte < 0x80; ++byte) {
        EXPECT_EQ(IconvCharacter(converter, static_cast<unsigned char>(byte)),
                  static_cast<char32_t>(byte))
            << name << " byte " << byte;
      }
      for (int byte = 0x80; byte <= 0xFF; ++byte) {
        EXPECT_EQ(page.upper[byte - 0x80],
                  IconvCharacter(converter, static_cast<unsigned char>(byte)))
            << name << " byte " << byte;
      }
      iconv_close(converter);
    }
  }
}

}  // namespace
}  // namespace tomil

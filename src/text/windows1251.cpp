#include "text/windows1251.h"

#include <memory>

#include "text/code_page_tables.h"
#include "text/utf8.h"

namespace tomil {
namespace {

// The code points of bytes 0x80 to 0xFF, from the table the converter reads sources in this code
// page with; 0 marks the one byte (0x98) the code page leaves undefined.
constexpr const std::array<char32_t, 128>& kUpperHalf = kCodePages[0].upper;
static_assert(kCodePages[0].names.starts_with("WINDOWS-1251 "),
              "the generated tables begin with windows-1251");

std::unique_ptr<Windows1251Table> BuildTable() {
  auto table = std::make_unique<Windows1251Table>();
  table->upper = kUpperHalf;
  for (char32_t c = 0; c < 0x80; ++c) table->bytes[c] = static_cast<std::uint8_t>(c);
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    const char32_t code = kUpperHalf[byte - 0x80];
    if (code != 0) table->bytes[code] = static_cast<std::uint8_t>(byte);
  }
  return table;
}

}  // namespace

const Windows1251Table& Windows1251() {
  static const std::unique_ptr<Windows1251Table> table = BuildTable();
  return *table;
}

// Bytes that are no well-formed UTF-8 hold no character the code page could take.
bool FitsWindows1251(std::string_view utf8) {
  const auto* in = reinterpret_cast<const unsigned char*>(utf8.data());
  const auto* const end = in + utf8.size();
  while (in < end) {
    if (*in < 0x80) {
      ++in;
      continue;
    }
    const Utf8Character character = DecodeUtf8(in, end);
    if (character.size == 0 || character.code >= Windows1251().bytes.size() ||
        Windows1251().bytes[character.code] == 0) {
      return false;
    }
    in += character.size;
  }
  return true;
}

}  // namespace tomil

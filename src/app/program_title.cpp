#include "app/program_title.h"

#include <cstddef>
#include <initializer_list>
#include <tuple>

namespace tomil {
namespace {

// Code points are read leniently: the name comes from the system, and a byte that starts no valid
// sequence is kept as it is rather than refused.
struct Decoded {
  char32_t character;
  std::size_t length;  // 0: not a valid sequence
};

Decoded DecodeAt(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  if (lead >= 0x80 && (lead < 0xC2 || lead > 0xF4)) return {0, 0};
  if (at + length > text.size()) return {0, 0};
  char32_t character = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return {0, 0};
    character = (character << 6) | (next & 0x3F);
  }
  return {character, length};
}

void Encode(char32_t character, std::string& out) {
  if (character < 0x80) {
    out += static_cast<char>(character);
  } else if (character < 0x800) {
    out += static_cast<char>(0xC0 | (character >> 6));
    out += static_cast<char>(0x80 | (character & 0x3F));
  } else if (character < 0x10000) {
    out += static_cast<char>(0xE0 | (character >> 12));
    out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (character & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (character >> 18));
    out += static_cast<char>(0x80 | ((character >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (character & 0x3F));
  }
}

bool In(char32_t character, char32_t first, char32_t last) {
  return character >= first && character <= last;
}

// Stretches where capital and small letters alternate, the capitals on even or on odd code points.
// Returns 0 outside the stretch.
char32_t LowerInPairs(char32_t character, char32_t first, char32_t last, bool capitalsEven) {
  if (!In(character, first, last)) return 0;
  const bool even = character % 2 == 0;
  return even == capitalsEven ? character + 1 : character;
}

char32_t LowerLatin(char32_t c) {
  if (In(c, U'A', U'Z') || (In(c, 0xC0, 0xDE) && c != 0xD7)) return c + 0x20;
  if (c == 0x130) return U'i';
  if (c == 0x178) return 0xFF;
  for (const auto& [first, last, capitalsEven] :
       {std::tuple{char32_t{0x100}, char32_t{0x137}, true},
        {char32_t{0x139}, char32_t{0x148}, false},
        {char32_t{0x14A}, char32_t{0x177}, true},
        {char32_t{0x179}, char32_t{0x17E}, false}}) {
    if (const char32_t lower = LowerInPairs(c, first, last, capitalsEven)) return lower;
  }
  return c;
}

char32_t LowerGreek(char32_t c) {
  if (In(c, 0x391, 0x3A1) || In(c, 0x3A3, 0x3AB)) return c + 0x20;
  if (c == 0x386) return 0x3AC;
  if (In(c, 0x388, 0x38A)) return c + 0x25;
  if (c == 0x38C) return 0x3CC;
  if (In(c, 0x38E, 0x38F)) return c + 0x3F;
  return c;
}

char32_t LowerCyrillic(char32_t c) {
  if (In(c, 0x400, 0x40F)) return c + 0x50;
  if (In(c, 0x410, 0x42F)) return c + 0x20;
  if (c == 0x4C0) return 0x4CF;
  for (const auto& [first, last, capitalsEven] :
       {std::tuple{char32_t{0x460}, char32_t{0x481}, true},
        {char32_t{0x48A}, char32_t{0x4BF}, true},
        {char32_t{0x4C1}, char32_t{0x4CE}, false},
        {char32_t{0x4D0}, char32_t{0x52F}, true}}) {
    if (const char32_t lower = LowerInPairs(c, first, last, capitalsEven)) return lower;
  }
  return c;
}

}  // namespace

char32_t LowerCase(char32_t character) {
  if (character < 0x370) return LowerLatin(character);
  if (character < 0x400) return LowerGreek(character);
  if (character < 0x530) return LowerCyrillic(character);
  return character;
}

std::string ProgramTitle(std::string_view programFile, PathStyle style) {
  std::string_view name = FileNamePart(programFile, style);
  name = name.substr(0, name.find('.'));
  std::string title;
  title.reserve(name.size());
  for (std::size_t at = 0; at < name.size();) {
    const Decoded decoded = DecodeAt(name, at);
    if (decoded.length == 0) {
      title += name[at++];
      continue;
    }
    Encode(at == 0 ? decoded.character : LowerCase(decoded.character), title);
    at += decoded.length;
  }
  return title;
}

}  // namespace tomil

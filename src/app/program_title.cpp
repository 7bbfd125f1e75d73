#include "app/program_title.h"

#include <cstddef>
#include <initializer_list>
#include <tuple>

#include "text/utf8.h"

namespace tomil {
namespace {

// The name comes from the system: a byte that starts no well-formed character is kept as it is
// rather than refused.
Utf8Character DecodeAt(std::string_view text, std::size_t at) {
  const auto* begin = reinterpret_cast<const unsigned char*>(text.data());
  return DecodeUtf8(begin + at, begin + text.size());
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
    const Utf8Character decoded = DecodeAt(name, at);
    if (decoded.size == 0) {
      title += name[at++];
      continue;
    }
    AppendUtf8(at == 0 ? decoded.code : LowerCase(decoded.code), title);
    at += decoded.size;
  }
  return title;
}

}  // namespace tomil

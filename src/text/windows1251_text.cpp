#include "text/windows1251_text.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/errors.h"
#include "base/translation.h"
#include "text/utf8.h"
#include "text/windows1251.h"

namespace tomil {
namespace {

using PlainBytes = std::array<bool, 256>;

constexpr PlainBytes MakePlain(std::string_view escaped) {
  PlainBytes plain{};
  for (int byte = 0; byte < 0x80; ++byte) plain[byte] = escaped.find(char(byte)) == escaped.npos;
  return plain;
}

// The ASCII bytes each kind of text escapes.
constexpr std::string_view kEscapedInText = "<>&\r";
constexpr std::string_view kEscapedInAttribute = "<>&\"\n\r\t";

constexpr PlainBytes kPlainText = MakePlain(kEscapedInText);
constexpr PlainBytes kPlainAttribute = MakePlain(kEscapedInAttribute);
constexpr PlainBytes kPlainName = MakePlain("");

const PlainBytes& PlainFor(Escape escape) {
  switch (escape) {
    case Escape::Text:
      return kPlainText;
    case Escape::Attribute:
      return kPlainAttribute;
    default:
      return kPlainName;
  }
}

std::string_view EscapeOf(char32_t code) {
  switch (code) {
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    case '&':
      return "&amp;";
    case '"':
      return "&quot;";
    case '\n':
      return "&#10;";
    case '\r':
      return "&#13;";
    default:
      return "&#9;";  // the tab, the only other byte that is ever escaped
  }
}

constexpr std::uint64_t kEveryByte = 0x0101010101010101ull;
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

// Whether a byte of word is the byte b.
constexpr bool HoldsByte(std::uint64_t word, unsigned char b) {
  const std::uint64_t x = word ^ (kEveryByte * b);
  return ((x - kEveryByte) & ~x & kHighBits) != 0;
}

// Whether the eight bytes of word, all ASCII, go as they are under escape.
bool WordIsPlain(std::uint64_t word, Escape escape) {
  if (escape == Escape::None) return true;
  for (const char escaped : escape == Escape::Text ? kEscapedInText : kEscapedInAttribute) {
    if (HoldsByte(word, static_cast<unsigned char>(escaped))) return false;
  }
  return true;
}

// How many bytes at the start of [begin, end) go as they are, counted in whole words: the rest
// goes through the loop byte by byte.
std::size_t PlainStart(const unsigned char* begin, const unsigned char* end, Escape escape) {
  const unsigned char* in = begin;
  while (end - in >= 8) {
    std::uint64_t word;
    std::memcpy(&word, in, sizeof word);
    if ((word & kHighBits) != 0 || !WordIsPlain(word, escape)) break;
    in += 8;
  }
  return static_cast<std::size_t>(in - begin);
}

[[noreturn]] void ThrowMalformed(std::string_view text, std::size_t offset) {
  char byte[8];
  std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned char>(text[offset]));
  throw XmlError(Format(Translate("cannot write text that is not well-formed UTF-8: the byte %1$s "
                                  "at offset %2$d of %3$d starts no character"),
                        byte, offset, text.size()));
}

}  // namespace

void Windows1251Text::Append(std::string_view utf8, Escape escape) {
  const PlainBytes& plain = PlainFor(escape);
  const auto* const begin = reinterpret_cast<const unsigned char*>(utf8.data());
  const auto* const end = begin + utf8.size();
  const std::size_t before = size_;
  // Each byte as it is and each character as one byte need no more room than the text; only a
  // reference asks for more, and makes room for itself and the rest.
  char* o = Room(utf8.size());
  // Most texts are ASCII that goes as it is, or start so: that part is copied a word at a time.
  const std::size_t plain_start = PlainStart(begin, end, escape);
  if (plain_start != 0) std::memcpy(o, begin, plain_start);
  o += plain_start;
  const auto* in = begin + plain_start;
  if (in == end) {
    size_ += plain_start;
    return;
  }
  const Windows1251Table& table = Windows1251();
  while (in < end) {
    if (plain[*in]) {
      *o++ = static_cast<char>(*in++);
      continue;
    }
    // Cyrillic, the bulk of the text that is not ASCII, is two bytes long in UTF-8.
    if (*in >= 0xC2 && *in < 0xE0 && in + 1 < end && (in[1] & 0xC0) == 0x80) {
      const std::uint8_t byte = table.bytes[((*in & 0x1Fu) << 6) | (in[1] & 0x3Fu)];
      if (byte != 0) {
        *o++ = static_cast<char>(byte);
        in += 2;
        continue;
      }
    }
    Utf8Character character{*in, 1};
    if (*in >= 0x80) {
      character = DecodeUtf8(in, end);
      if (character.size == 0) {
        size_ = before;
        ThrowMalformed(utf8, static_cast<std::size_t>(in - begin));
      }
    }
    in += character.size;
    size_ = static_cast<std::size_t>(o - bytes_.data());
    AppendCharacter(character.code);
    o = Room(static_cast<std::size_t>(end - in));
  }
  size_ = static_cast<std::size_t>(o - bytes_.data());
}

void Windows1251Text::AppendBytesAfterRoom(std::string_view bytes) {
  std::memcpy(Room(bytes.size()), bytes.data(), bytes.size());
  size_ += bytes.size();
}

// A character the loop leaves: an ASCII byte that is escaped, a character of the code page longer
// than two bytes in UTF-8 (one byte), or one the code page lacks (&#N;).
void Windows1251Text::AppendCharacter(char32_t code) {
  if (code < 0x80) {
    AppendBytes(EscapeOf(code));
    return;
  }
  const Windows1251Table& table = Windows1251();
  const std::uint8_t byte = code < table.bytes.size() ? table.bytes[code] : 0;
  if (byte != 0) {
    AppendBytes(std::string_view(reinterpret_cast<const char*>(&byte), 1));
    return;
  }
  AppendBytes("&#");
  AppendBytes(std::to_string(static_cast<std::uint32_t>(code)));
  AppendBytes(";");
}

void Windows1251Text::Replace(std::size_t position, std::size_t count, std::string_view bytes) {
  bytes_.replace(position, count, bytes);  // the room after size_ moves along
  size_ = size_ - count + bytes.size();
}

std::string Windows1251Text::TakeFront(std::size_t count) {
  std::string front(bytes_.data(), count);
  std::memmove(bytes_.data(), bytes_.data() + count, size_ - count);
  size_ -= count;
  return front;
}

// At least n bytes of room after what is written; returns where the next byte goes. The string's
// capacity grows geometrically, and the room once made stays for the bytes that follow.
char* Windows1251Text::Room(std::size_t n) {
  if (bytes_.size() - size_ < n) bytes_.resize(size_ + n + kSlack);
  return bytes_.data() + size_;
}

}  // namespace tomil

#include "xml/xml_encoding.h"

#include <libxml/encoding.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "text/utf8.h"
#include "text/windows1251.h"

namespace tomil::xml_internal {
namespace {

// libxml2's converter contract: convert what fits, report the bytes consumed and produced, stop
// before an incomplete sequence at the end, and return -2 at a character that cannot be converted
// (libxml2 then writes a character reference for it, or fails the parse).
constexpr int kCannotConvert = -2;

thread_local Windows1251Listener* listener = nullptr;

// Most of an export is ASCII (markup, digits, Base64): copies the run of ASCII bytes at the start,
// eight at a time while whole words are ASCII, and returns how many it copied.
int CopyAscii(unsigned char* out, const unsigned char* in, int size) {
  int n = 0;
  for (; n + 8 <= size; n += 8) {
    std::uint64_t word;
    std::memcpy(&word, in + n, 8);
    if ((word & 0x8080808080808080ull) != 0) break;
    std::memcpy(out + n, &word, 8);
  }
  while (n < size && in[n] < 0x80) {
    out[n] = in[n];
    ++n;
  }
  return n;
}

int Finish(int* outlen, int* inlen, int produced, int consumed, int result) {
  *outlen = produced;
  *inlen = consumed;
  return result;
}

int ConvertWindows1251(unsigned char* out, int* outlen, const unsigned char* in, int* inlen) {
  const Windows1251Table& table = Windows1251();
  int o = 0;
  int i = 0;
  while (i < *inlen) {
    int ascii = CopyAscii(out + o, in + i, std::min(*inlen - i, *outlen - o));
    o += ascii;
    i += ascii;
    if (i == *inlen || o == *outlen) break;
    char32_t code = table.upper[in[i] - 0x80];
    if (code == 0) return Finish(outlen, inlen, o, i, kCannotConvert);
    int size = code < 0x800 ? 2 : 3;
    if (*outlen - o < size) break;
    if (size == 2) {
      out[o++] = static_cast<unsigned char>(0xC0 | (code >> 6));
    } else {
      out[o++] = static_cast<unsigned char>(0xE0 | (code >> 12));
      out[o++] = static_cast<unsigned char>(0x80 | ((code >> 6) & 0x3F));
    }
    out[o++] = static_cast<unsigned char>(0x80 | (code & 0x3F));
    ++i;
  }
  return Finish(outlen, inlen, o, i, o);
}

int Windows1251ToUtf8(unsigned char* out, int* outlen, const unsigned char* in, int* inlen) {
  const int result = ConvertWindows1251(out, outlen, in, inlen);
  if (listener != nullptr) listener->Converted(static_cast<std::size_t>(*inlen));
  return result;
}

int Utf8ToWindows1251(unsigned char* out, int* outlen, const unsigned char* in, int* inlen) {
  if (in == nullptr) return Finish(outlen, inlen, 0, 0, 0);  // a reset: nothing to flush
  const Windows1251Table& table = Windows1251();
  int o = 0;
  int i = 0;
  while (i < *inlen && o < *outlen) {
    int ascii = CopyAscii(out + o, in + i, std::min(*inlen - i, *outlen - o));
    o += ascii;
    i += ascii;
    if (i == *inlen || o == *outlen) break;
    const auto size = static_cast<int>(Utf8Length(in[i]));
    if (size == 0) return Finish(outlen, inlen, o, i, kCannotConvert);
    if (*inlen - i < size) break;  // the rest of the character comes with the next chunk
    const Utf8Character character = DecodeUtf8(in + i, in + *inlen);
    if (character.size == 0) return Finish(outlen, inlen, o, i, kCannotConvert);
    const char32_t code = character.code;
    std::uint8_t byte = code < table.bytes.size() ? table.bytes[code] : 0;
    if (byte == 0) return Finish(outlen, inlen, o, i, kCannotConvert);
    out[o++] = byte;
    i += size;
  }
  return Finish(outlen, inlen, o, i, o);
}

}  // namespace

void UseWindows1251Table() {
  static const bool registered = [] {
    Windows1251();  // built before libxml2 can call the converters
    xmlCharEncodingHandler* handler =
        xmlNewCharEncodingHandler("windows-1251", Windows1251ToUtf8, Utf8ToWindows1251);
    return handler != nullptr;  // xmlNewCharEncodingHandler registers it
  }();
  (void)registered;
}

ListenToWindows1251::ListenToWindows1251(Windows1251Listener& listening)
    : previous_(std::exchange(listener, &listening)) {}

ListenToWindows1251::~ListenToWindows1251() { listener = previous_; }

}  // namespace tomil::xml_internal

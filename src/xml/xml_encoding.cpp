#include "xml/xml_encoding.h"

#include <libxml/encoding.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "text/code_page_tables.h"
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

// Converts with the upper half of a code page; the lower half is ASCII.
int ConvertSingleByte(const std::array<char32_t, 128>& upper, unsigned char* out, int* outlen,
                      const unsigned char* in, int* inlen) {
  int o = 0;
  int i = 0;
  while (i < *inlen) {
    int ascii = CopyAscii(out + o, in + i, std::min(*inlen - i, *outlen - o));
    o += ascii;
    i += ascii;
    if (i == *inlen || o == *outlen) break;
    char32_t code = upper[in[i] - 0x80];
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

// One converter for each table: libxml2's converters are handed no data of their own. Every code
// page makes one character of each byte, which the listener counts.
template <std::size_t kPage>
int CodePageToUtf8(unsigned char* out, int* outlen, const unsigned char* in, int* inlen) {
  const int result = ConvertSingleByte(kCodePages[kPage].upper, out, outlen, in, inlen);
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

// Registers the table under its first name, and its other names as aliases of that one, which
// libxml2 looks up before anything else (its own converters and iconv).
void Register(const CodePage& page, xmlCharEncodingInputFunc input,
              xmlCharEncodingOutputFunc output) {
  const std::vector<std::string> names = NamesOf(page);
  xmlNewCharEncodingHandler(names.front().c_str(), input, output);
  for (std::size_t k = 1; k < names.size(); ++k) {
    xmlAddEncodingAlias(names.front().c_str(), names[k].c_str());
  }
}

// Only windows-1251, the output's code page, is also written through its table.
template <std::size_t... kPages>
void RegisterCodePages(std::index_sequence<kPages...>) {
  (Register(kCodePages[kPages], CodePageToUtf8<kPages>,
            kCodePages[kPages].names.starts_with("WINDOWS-1251 ") ? Utf8ToWindows1251 : nullptr),
   ...);
}

// The names of UCS-2 and UTF-16 that glibc's iconv knows and libxml2's own converters do not, as
// aliases of those converters, the byte order as glibc reads each name on our machines. A
// document's first bytes have already chosen a byte order; where its declaration names the other
// one, libxml2 goes on in the declared one and the parse fails, as it did through iconv. (UTF-16
// also reads the surrogate pairs that UCS-2 cannot hold and iconv refused.)
constexpr std::array<std::pair<const char*, const char*>, 11> kUtf16Aliases = {{
    {"UTF-16LE", "UCS-2"},
    {"UTF-16LE", "UCS2"},
    {"UTF-16LE", "UCS-2LE"},
    {"UTF-16LE", "UNICODE"},
    {"UTF-16LE", "CSUNICODE"},
    {"UTF-16LE", "UNICODELITTLE"},
    {"UTF-16LE", "UTF16LE"},
    {"UTF-16BE", "UCS-2BE"},
    {"UTF-16BE", "UNICODEBIG"},
    {"UTF-16BE", "UTF16BE"},
    {"UTF-16BE", "ISO-10646-UCS-2"},  // big-endian only through glibc, whatever the mark said
}};

}  // namespace

void UseCodePageTables() {
  static const bool registered = [] {
    Windows1251();  // built before libxml2 can call the converters
    RegisterCodePages(std::make_index_sequence<kCodePages.size()>());
    for (const auto& [name, alias] : kUtf16Aliases) xmlAddEncodingAlias(name, alias);
    return true;
  }();
  (void)registered;
}

ListenToWindows1251::ListenToWindows1251(Windows1251Listener& listening)
    : previous_(std::exchange(listener, &listening)) {}

ListenToWindows1251::~ListenToWindows1251() { listener = previous_; }

}  // namespace tomil::xml_internal

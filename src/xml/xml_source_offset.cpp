#include "xml/internal/xml_source_offset.h"

#include <cstring>

#include "xml/xml_encoding.h"

namespace tomil::xml_internal {
namespace {

// The characters of UTF-8 text: its bytes but the continuation bytes (10xxxxxx), eight at a time;
// a word's continuation bytes are summed into its top byte by one multiplication.
std::uint64_t CountCharacters(const char* from, const char* to) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
  constexpr std::uint64_t kLowBits = 0x0101010101010101ull;
  std::uint64_t continuations = 0;
  const char* at = from;
  for (; to - at >= 8; at += 8) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    const std::uint64_t marks = word & kHighBits & ~(word << 1);
    if (marks != 0) continuations += ((marks >> 7) * kLowBits) >> 56;
  }
  for (; at < to; ++at) continuations += (static_cast<unsigned char>(*at) & 0xC0) == 0x80;
  return static_cast<std::uint64_t>(to - from) - continuations;
}

}  // namespace

std::optional<std::uint64_t> SourceOffsetOf(const xmlParserCtxt& parser, const char* piece) {
  const xmlParserInput* input = parser.input;
  if (input == nullptr || input->buf == nullptr) return std::nullopt;
  const auto* base = reinterpret_cast<const char*>(input->base);
  const auto* end = reinterpret_cast<const char*>(input->end);
  if (piece < base || piece >= end) return std::nullopt;
  const xmlParserInputBuffer& buffer = *input->buf;
  if (buffer.encoder == nullptr) return input->consumed + static_cast<std::uint64_t>(piece - base);
  if (!ReadsWindows1251Table(buffer.encoder)) return std::nullopt;
  // The source's bytes converted so far became the characters up to the buffer's end.
  const std::uint64_t after = CountCharacters(piece, end);
  if (buffer.rawconsumed < after) return std::nullopt;
  return buffer.rawconsumed - after;
}

}  // namespace tomil::xml_internal

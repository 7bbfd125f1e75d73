/*
 * Turns a pointer into the parser's input buffer into a byte offset in the source, returned only
 * once the reader confirms the piece there. Unconverted input needs only pointer arithmetic;
 * windows-1251 input needs characters counted, so pieces asked for in document order cost least.
 */
#include "support/xml_piece_places.h"

#include <bit>
#include <cstring>

#include "support/xml_encoding.h"

namespace tomil::xml_internal {
namespace {

// The characters of UTF-8 text: its bytes but the continuation bytes (10xxxxxx), eight at a time.
std::uint64_t CountCharacters(const char* from, const char* to) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
  std::uint64_t continuations = 0;
  const char* at = from;
  for (; to - at >= 8; at += 8) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    // The shift brings each byte's bit 6 under its bit 7, so a bit survives only for 10xxxxxx:
    // 0x9F counts, 0xD0 does not.
    continuations += std::popcount(word & kHighBits & ~(word << 1));
  }
  for (; at < to; ++at) continuations += (static_cast<unsigned char>(*at) & 0xC0) == 0x80;
  return static_cast<std::uint64_t>(to - from) - continuations;
}

}  // namespace

std::optional<std::uint64_t> PiecePlaces::OffsetOf(const xmlParserInput& input, const char* piece) {
  const auto* base = reinterpret_cast<const char*>(input.base);
  const auto* end = reinterpret_cast<const char*>(input.end);
  const xmlParserInputBuffer* buffer = input.buf;
  if (buffer == nullptr || piece < base || piece >= end) return std::nullopt;
  if (buffer->encoder == nullptr) return input.consumed + static_cast<std::uint64_t>(piece - base);
  if (!ReadsWindows1251Table(buffer->encoder)) return std::nullopt;
  // The source's bytes converted so far became the characters up to the buffer's end.
  std::uint64_t offset;
  // Any refill or further conversion changes one of these values and forces a fresh count, as does
  // a piece before the last one.
  if (base == base_ && end == end_ && buffer->rawconsumed == converted_ && piece >= last_) {
    offset = last_offset_ + CountCharacters(last_, piece);
  } else {
    const std::uint64_t after = CountCharacters(piece, end);
    if (buffer->rawconsumed < after) return std::nullopt;
    // With 1000 bytes converted and 200 characters from the piece to the end, it starts at 800;
    // the check above keeps the subtraction from wrapping.
    offset = buffer->rawconsumed - after;
    base_ = base;
    end_ = end;
    converted_ = buffer->rawconsumed;
  }
  last_ = piece;
  last_offset_ = offset;
  return offset;
}

std::optional<PiecePlace> PiecePlaces::Of(const xmlParserCtxt& parser, std::string_view piece,
                                          const SourceReader& reader) {
  if (parser.input == nullptr || piece.empty()) return std::nullopt;
  const std::optional<std::uint64_t> offset = OffsetOf(*parser.input, piece.data());
  if (!offset || !reader.Holds(*offset, piece)) return std::nullopt;
  // Offset 0 has no byte before it, and subtracting there would wrap.
  return PiecePlace{*offset, *offset > 0 && reader.Holds(*offset - 1, "\r")};
}

}  // namespace tomil::xml_internal

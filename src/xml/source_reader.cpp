#include "xml/internal/source_reader.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace tomil {

long SourceReader::Refill() {
  Block& block = blocks_[current_ ^ 1];
  if (!block.bytes) block.bytes = std::make_unique_for_overwrite<char[]>(kBlockSize);
  const long got = file_.ReadAt(block.bytes.get(), kBlockSize, next_offset_);
  if (got <= 0) return got;
  block.offset = next_offset_;
  block.size = static_cast<std::size_t>(got);
  next_offset_ += block.size;
  current_ ^= 1;
  position_ = 0;
  return got;
}

namespace {

bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

// How many of the count bytes at bytes to hand over, of the available ones that follow: where the
// parser's buffer ends next to a line break, libxml2 leaves its fast reading of character data and
// reads the rest of that text a character at a time (a picture's text of CR LF lines took several
// times as long). So a read ends inside a line where one of the last few bytes allows it.
std::size_t EndInsideALine(const char* bytes, std::size_t count, std::size_t available) {
  constexpr std::size_t kMostGivenBack = 8;
  for (std::size_t end = count; end + kMostGivenBack > count && end > 1; --end) {
    if (!IsLineBreak(bytes[end - 1]) && (end == available || !IsLineBreak(bytes[end]))) return end;
  }
  return count;
}

// The last c among the count bytes at bytes, or null: looked for a stretch at a time from the end,
// each stretch by memchr (memrchr is no standard function, and a loop of single bytes would cost as
// much as what the piece's end saves).
const char* LastOf(const char* bytes, std::size_t count, char c) {
  constexpr std::size_t kStretch = 256;
  for (std::size_t end = count; end > 0;) {
    const std::size_t start = end > kStretch ? end - kStretch : 0;
    const char* last = nullptr;
    for (const char* at = bytes + start;
         (at = static_cast<const char*>(
              std::memchr(at, c, static_cast<std::size_t>(bytes + end - at)))) != nullptr;
         ++at) {
      last = at;
    }
    if (last != nullptr) return last;
    end = start;
  }
  return nullptr;
}

// Where a piece for libxml2's push parser ends: after its last '>' in its second half, most often
// the end of a tag. With each piece the parser looks back from the end of its buffer for the last
// tag, which is then a few bytes away instead of as far back as the text the piece ends in (7 % of
// the parse's time with pieces ending anywhere); a piece inside a long text ends inside a line.
std::size_t PieceEnd(const char* bytes, std::size_t count, std::size_t available) {
  const std::size_t half = count / 2;
  const char* last = LastOf(bytes + half, count - half, '>');
  if (last != nullptr) return static_cast<std::size_t>(last - bytes) + 1;
  return EndInsideALine(bytes, count, available);
}

}  // namespace

long SourceReader::Next(std::size_t most, const char*& bytes) {
  if (position_ == blocks_[current_].size) {
    const long got = Refill();
    if (got <= 0) return got;
  }
  const Block& block = blocks_[current_];
  const std::size_t available = block.size - position_;
  bytes = block.bytes.get() + position_;
  const std::size_t count = PieceEnd(bytes, std::min(most, available), available);
  position_ += count;
  return static_cast<long>(count);
}

std::optional<SourceReader::Place> SourceReader::PlaceOf(std::uint64_t offset) const {
  std::vector<char> buffer(kBlockSize);
  std::uint64_t line_feeds = 0;
  std::uint64_t line_start = 0;
  for (std::uint64_t at = 0; at < offset;) {
    const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(kBlockSize, offset - at));
    const long got = file_.ReadAt(buffer.data(), wanted, at);
    if (got <= 0) return std::nullopt;
    for (const char* lf = buffer.data();
         (lf = static_cast<const char*>(std::memchr(
              lf, '\n', static_cast<std::size_t>(buffer.data() + got - lf)))) != nullptr;
         ++lf) {
      ++line_feeds;
      line_start = at + static_cast<std::uint64_t>(lf - buffer.data()) + 1;
    }
    at += static_cast<std::uint64_t>(got);
  }
  return Place{static_cast<int>(line_feeds + 1), static_cast<int>(offset - line_start + 1)};
}

const char* SourceReader::KeptAt(std::uint64_t offset, std::size_t& count) const {
  for (const Block& block : blocks_) {
    if (offset >= block.offset && offset < block.End()) {
      count = static_cast<std::size_t>(block.End() - offset);
      return block.bytes.get() + (offset - block.offset);
    }
  }
  return nullptr;
}

std::optional<std::uint64_t> SourceReader::MatchFrom(std::uint64_t offset,
                                                     std::string_view piece) const {
  while (!piece.empty()) {
    std::size_t count = 0;
    const char* kept = KeptAt(offset, count);
    if (kept == nullptr) return std::nullopt;
    count = std::min(count, piece.size());
    const auto* cr = static_cast<const char*>(std::memchr(kept, '\r', count));
    const std::size_t same = cr == nullptr ? count : static_cast<std::size_t>(cr - kept);
    if (std::memcmp(kept, piece.data(), same) != 0) return std::nullopt;
    offset += same;
    piece.remove_prefix(same);
    if (cr == nullptr) continue;
    // A CR: the parser drops it before a LF, which the piece then starts with. A lone CR, which
    // the parser reads as a LF, is no byte of the piece: such a text cannot be placed.
    std::size_t after = 0;
    const char* next = KeptAt(offset + 1, after);
    if (next == nullptr || *next != '\n' || piece.front() != '\n') return std::nullopt;
    ++offset;
  }
  return offset;
}

}  // namespace tomil

#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "xml/source_file.h"

namespace tomil {

// Reads the source from its start in large blocks and keeps the last two, so that a piece of text
// the parser delivers can be checked against the very bytes it came from, by their offset: the
// parser works a piece or so (kMostPushed) behind the reading.
class SourceReader {
 public:
  explicit SourceReader(const SourceFile& file) : file_(file) {}

  // Points bytes at up to most of the next bytes, kept until the call after next: how many (0 at
  // the end), or -1 with errno set.
  long Next(std::size_t most, const char*& bytes);

  // The line and column (in bytes) of the byte at offset, counted in the source read again from
  // its start: nothing when it cannot be read.
  struct Place {
    int line = 0;
    int column = 0;
  };
  std::optional<Place> PlaceOf(std::uint64_t offset) const;

  // Where the bytes from offset on that hold piece end, a CR before a LF dropped as the parser
  // drops it: nothing when they differ, or are no longer (or not yet) kept.
  std::optional<std::uint64_t> MatchFrom(std::uint64_t offset, std::string_view piece) const;

 private:
  static constexpr std::size_t kBlockSize = 256 << 10;
  struct Block {
    std::unique_ptr<char[]> bytes;
    std::uint64_t offset = 0;
    std::size_t size = 0;
    std::uint64_t End() const { return offset + size; }
  };
  // The kept bytes from offset on, as far as they run in one block: null when none are kept.
  const char* KeptAt(std::uint64_t offset, std::size_t& count) const;
  // Reads the next block into the older one's place: how many bytes (0 at the end), or -1.
  long Refill();

  const SourceFile& file_;
  Block blocks_[2];
  int current_ = 0;
  std::size_t position_ = 0;  // in the current block
  std::uint64_t next_offset_ = 0;
};

}  // namespace tomil

#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "support/source_file.h"

namespace tomil {

// Reads the source from its start in large blocks and keeps the last two, so that a piece of text
// the parser delivers can be checked against the very bytes it came from, by their offset: the
// parser works a few kilobytes behind the reading.
class SourceReader {
 public:
  explicit SourceReader(const SourceFile& file) : file_(file) {}

  // Copies up to size of the next bytes into buffer: how many (0 at the end), or -1 with errno set.
  long Read(char* buffer, std::size_t size);

  // Whether the bytes from offset on are those of piece; false also when they are no longer, or
  // not yet, kept.
  bool Holds(std::uint64_t offset, std::string_view piece) const;

 private:
  static constexpr std::size_t kBlockSize = 256 << 10;
  struct Block {
    std::unique_ptr<char[]> bytes;
    std::uint64_t offset = 0;
    std::size_t size = 0;
    std::uint64_t End() const { return offset + size; }
  };
  // Reads the next block into the older one's place: how many bytes (0 at the end), or -1.
  long Refill();

  const SourceFile& file_;
  Block blocks_[2];
  int current_ = 0;
  std::size_t position_ = 0;  // in the current block
  std::uint64_t next_offset_ = 0;
};

}  // namespace tomil

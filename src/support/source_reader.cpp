#include "support/source_reader.h"

#include <algorithm>
#include <cstring>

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

long SourceReader::Read(char* buffer, std::size_t size) {
  if (position_ == blocks_[current_].size) {
    const long got = Refill();
    if (got <= 0) return got;
  }
  const Block& block = blocks_[current_];
  const std::size_t count = std::min(size, block.size - position_);
  std::memcpy(buffer, block.bytes.get() + position_, count);
  position_ += count;
  return static_cast<long>(count);
}

bool SourceReader::Holds(std::uint64_t offset, std::string_view piece) const {
  const Block& older = blocks_[current_ ^ 1];
  const Block& newer = blocks_[current_];
  const std::uint64_t end = offset + piece.size();
  for (const Block* block : {&older, &newer}) {
    if (offset >= block->offset && end <= block->End()) {
      return std::memcmp(block->bytes.get() + (offset - block->offset), piece.data(),
                         piece.size()) == 0;
    }
  }
  // A piece across the two blocks: its head ends the older, its tail starts the newer.
  if (older.End() != newer.offset || offset < older.offset || offset >= older.End() ||
      end > newer.End()) {
    return false;
  }
  const std::size_t head = static_cast<std::size_t>(older.End() - offset);
  return std::memcmp(older.bytes.get() + (offset - older.offset), piece.data(), head) == 0 &&
         std::memcmp(newer.bytes.get(), piece.data() + head, piece.size() - head) == 0;
}

}  // namespace tomil

#include "support/text_arena.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace tomil {
namespace {

// Blocks start small, so that a small source takes little memory, and double up to this size;
// a text larger than that gets a block of its own size.
constexpr std::size_t kFirstBlock = 64 << 10;
constexpr std::size_t kLargestBlock = 32 << 20;

}  // namespace

void TextArena::Append(std::string_view piece) {
  if (piece.empty()) return;  // its data may be null, which memcpy may not be given
  if (piece.size() > static_cast<std::size_t>(limit_ - end_)) Grow(piece.size());
  std::memcpy(end_, piece.data(), piece.size());
  end_ += piece.size();
}

std::string_view TextArena::Seal() {
  const std::string_view text = Pending();
  begin_ = end_;
  return text;
}

std::size_t TextArena::Capacity() const {
  std::size_t bytes = 0;
  for (const Block& block : blocks_) bytes += block.size;
  return bytes;
}

void TextArena::Free::operator()(char* data) const { std::free(data); }

// Gives the text being built a block with room for it and the piece to come. A block that holds
// nothing but that text (a long text outgrowing one block after another, such as a large picture)
// is reallocated, which for large blocks maps the same pages anew instead of copying them, so a
// picture never takes twice its size while it is read; otherwise the text moves to a new block.
void TextArena::Grow(std::size_t needed) {
  const std::size_t pending = static_cast<std::size_t>(end_ - begin_);
  const std::size_t next =
      blocks_.empty() ? kFirstBlock : std::min(blocks_.back().size * 2, kLargestBlock);
  const std::size_t size = std::max(next, 2 * (pending + needed));
  const bool only_pending = !blocks_.empty() && begin_ == blocks_.back().data.get();
  if (only_pending) {
    Block& block = blocks_.back();
    char* grown = static_cast<char*>(std::realloc(block.data.get(), size));
    if (grown == nullptr) throw std::bad_alloc();
    (void)block.data.release();
    block.data.reset(grown);
    block.size = size;
  } else {
    char* data = static_cast<char*>(std::malloc(size));
    if (data == nullptr) throw std::bad_alloc();
    if (pending > 0) std::memcpy(data, begin_, pending);
    blocks_.push_back(Block{std::unique_ptr<char, Free>(data), size});
  }
  begin_ = blocks_.back().data.get();
  end_ = begin_ + pending;
  limit_ = begin_ + blocks_.back().size;
}

}  // namespace tomil

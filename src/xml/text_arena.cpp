#include "xml/text_arena.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace tomil {
namespace {

// Blocks start small, so that a small source takes little memory, and double up to the largest
// that is made ready a step at a time; a text larger than that gets a block of its own size.
constexpr std::size_t kFirstBlock = 64 << 10;
constexpr std::size_t kLargestBlock = MemoryBlock::kLargestReady;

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

// Readies more of the last block for the text being built and the piece to come, or gives the
// text a block with room for both. A block that holds nothing but that text (a long text outgrowing
// one block after another, such as a large picture) is given up: an ordinary one is reallocated,
// which for large sizes maps the same pages anew instead of copying them, so a picture never takes
// twice its size while it is read; a large one is copied from once, into a block of its own.
void TextArena::Grow(std::size_t needed) {
  const std::size_t pending = static_cast<std::size_t>(end_ - begin_);
  if (!blocks_.empty()) {
    MemoryBlock& last = blocks_.back();
    if (last.MakeReady(static_cast<std::size_t>(end_ - last.Data()) + needed)) {
      limit_ = last.ReadyEnd();
      return;
    }
  }
  const std::size_t next =
      blocks_.empty() ? kFirstBlock : std::min(blocks_.back().Size() * 2, kLargestBlock);
  const std::size_t size = std::max(next, 2 * (pending + needed));
  const bool only_pending = !blocks_.empty() && begin_ == blocks_.back().Data();
  if (!only_pending || !blocks_.back().Resize(size)) {
    MemoryBlock block(size);
    block.MakeReady(pending + needed);
    if (pending > 0) std::memcpy(block.Data(), begin_, pending);
    if (only_pending) blocks_.pop_back();
    blocks_.push_back(std::move(block));
  }
  begin_ = blocks_.back().Data();
  end_ = begin_ + pending;
  limit_ = blocks_.back().ReadyEnd();
}

}  // namespace tomil

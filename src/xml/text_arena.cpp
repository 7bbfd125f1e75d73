#include "xml/text_arena.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "platform/platform.h"

namespace tomil {
namespace {

// Blocks start small, so that a small source takes little memory, and double up to this size;
// a text larger than that gets a block of its own size.
constexpr std::size_t kFirstBlock = 64 << 10;
constexpr std::size_t kLargestBlock = 32 << 20;

// The blocks from a huge page up to the largest are large memory (platform::AllocateLarge): the
// arena fills them with most of the source, and page by page that cost as much as parsing it on
// some virtual machines. A text's own block stays ordinary memory, which can grow without a copy.
bool IsLarge(std::size_t size) { return size >= platform::kLargeStep && size <= kLargestBlock; }

char* Take(std::size_t size) {
  void* data = IsLarge(size) ? platform::AllocateLarge(size) : std::malloc(size);
  if (data == nullptr) throw std::bad_alloc();
  return static_cast<char*>(data);
}

}  // namespace

TextArena::Block::Block(std::size_t size)
    : data_(Take(size)), size_(size), ready_(IsLarge(size) ? 0 : size), large_(IsLarge(size)) {}

TextArena::Block::~Block() {
  if (large_) {
    platform::FreeLarge(data_, size_);
  } else {
    std::free(data_);
  }
}

TextArena::Block::Block(Block&& other) noexcept
    : data_(other.data_), size_(other.size_), ready_(other.ready_), large_(other.large_) {
  other.data_ = nullptr;
  other.size_ = 0;
  other.ready_ = 0;
}

bool TextArena::Block::MakeReady(std::size_t used) {
  if (used > size_) return false;
  if (used <= ready_) return true;
  const std::size_t step = platform::kLargeStep;
  const std::size_t ready = std::min(size_, (used + step - 1) / step * step);
  platform::ReadyLarge(data_ + ready_, ready - ready_);
  ready_ = ready;
  return true;
}

bool TextArena::Block::Resize(std::size_t size) {
  if (large_) return false;
  char* grown = static_cast<char*>(std::realloc(data_, size));
  if (grown == nullptr) throw std::bad_alloc();
  data_ = grown;
  size_ = size;
  ready_ = size;
  return true;
}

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
    Block& last = blocks_.back();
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
    Block block(size);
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

/*
 * Takes and frees blocks of bytes of two kinds, chosen by size when the block is made. A large
 * block starts with nothing ready, so MakeReady must cover bytes before they are written; an
 * ordinary one is ready throughout and may move when resized. The kind is remembered because each
 * must be freed the way it was taken.
 */
#include "xml/memory_block.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "platform/platform.h"

namespace tomil {
namespace {

bool IsLarge(std::size_t size) {
  return size >= platform::kLargeStep && size <= MemoryBlock::kLargestReady;
}

char* Take(std::size_t size) {
  void* data = IsLarge(size) ? platform::AllocateLarge(size) : std::malloc(size);
  if (data == nullptr) throw std::bad_alloc();
  return static_cast<char*>(data);
}

}  // namespace

MemoryBlock::MemoryBlock(std::size_t size)
    : data_(Take(size)), size_(size), ready_(IsLarge(size) ? 0 : size), large_(IsLarge(size)) {}

MemoryBlock::~MemoryBlock() {
  if (large_) {
    platform::FreeLarge(data_, size_);
  } else {
    std::free(data_);
  }
}

MemoryBlock::MemoryBlock(MemoryBlock&& other) noexcept
    : data_(other.data_), size_(other.size_), ready_(other.ready_), large_(other.large_) {
  other.data_ = nullptr;
  other.size_ = 0;
  other.ready_ = 0;
}

bool MemoryBlock::MakeReady(std::size_t used) {
  if (used > size_) return false;
  if (used <= ready_) return true;
  const std::size_t step = platform::kLargeStep;
  // Rounds up to whole steps, but not past the block: one step and one byte makes two steps ready.
  // Ordinary blocks have returned above.
  const std::size_t ready = std::min(size_, (used + step - 1) / step * step);
  platform::ReadyLarge(data_ + ready_, ready - ready_);
  ready_ = ready;
  return true;
}

bool MemoryBlock::Resize(std::size_t size) {
  if (large_) return false;
  char* grown = static_cast<char*>(std::realloc(data_, size));
  if (grown == nullptr) throw std::bad_alloc();
  data_ = grown;
  size_ = size;
  ready_ = size;
  return true;
}

}  // namespace tomil

#pragma once

#include <cstddef>

namespace tomil {

// One block of memory for the store, taken back when the block goes. A large one (from a huge page
// up to kLargestReady) is large memory (platform::AllocateLarge), made ready to be written a step
// at a time as it fills, so that the memory it holds is what it uses: page by page, filling the
// store's blocks cost as much as parsing the source on some virtual machines. A smaller or a larger
// block is ordinary memory, which can grow without a copy.
class MemoryBlock {
 public:
  static constexpr std::size_t kLargestReady = 32 << 20;

  explicit MemoryBlock(std::size_t size);
  ~MemoryBlock();
  MemoryBlock(MemoryBlock&& other) noexcept;
  MemoryBlock& operator=(MemoryBlock&&) = delete;
  MemoryBlock(const MemoryBlock&) = delete;
  MemoryBlock& operator=(const MemoryBlock&) = delete;

  char* Data() const { return data_; }
  std::size_t Size() const { return size_; }
  char* ReadyEnd() const { return data_ + ready_; }
  // Makes the first used bytes ready to be written; false when the block is smaller.
  bool MakeReady(std::size_t used);
  // Gives a block that is not large the new size, keeping its bytes; false for a large one.
  bool Resize(std::size_t size);

 private:
  char* data_;
  std::size_t size_;
  std::size_t ready_;
  bool large_;
};

}  // namespace tomil

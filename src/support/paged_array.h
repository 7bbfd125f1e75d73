#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace tomil {

// An array that only grows, in pages of a fixed size: growing never copies what is there, so the
// memory it takes is what it holds (a vector that doubles holds the old and the new copy at once,
// half again of a large array at the worst moment), and elements never move.
template <typename T>
class PagedArray {
 public:
  std::uint32_t Size() const { return size_; }

  T& operator[](std::uint32_t index) { return pages_[index >> kPageBits][index & kPageMask]; }
  const T& operator[](std::uint32_t index) const {
    return pages_[index >> kPageBits][index & kPageMask];
  }

  // Appends a default element and returns its index.
  std::uint32_t Add() {
    if ((size_ & kPageMask) == 0) pages_.push_back(std::make_unique<T[]>(kPageSize));
    return size_++;
  }

 private:
  static constexpr unsigned kPageBits = 14;
  static constexpr std::uint32_t kPageSize = 1u << kPageBits;
  static constexpr std::uint32_t kPageMask = kPageSize - 1;

  std::vector<std::unique_ptr<T[]>> pages_;
  std::uint32_t size_ = 0;
};

}  // namespace tomil

#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace tomil {

// An array that only grows, in pages of a fixed size: growing never copies what is there, so the
// memory it takes is what it holds (a vector that doubles holds the old and the new copy at once,
// half again of a large array at the worst moment), and elements never move. The pages are large
// memory (platform::AllocateLarge), readied a step at a time as the array reaches it: the store's
// arrays hold a few dozen megabytes for a large source, and faulting them in page by page cost a
// tenth of a second on some virtual machines.
template <typename T>
class PagedArray {
  static_assert(std::is_trivially_destructible_v<T>, "pages are given back without destructors");

 public:
  PagedArray() = default;
  ~PagedArray() {
    for (T* page : pages_) platform::FreeLarge(page, kPageMemory);
  }
  PagedArray(PagedArray&& other) noexcept
      : pages_(std::exchange(other.pages_, {})), size_(std::exchange(other.size_, 0)) {}
  PagedArray& operator=(PagedArray&&) = delete;
  PagedArray(const PagedArray&) = delete;
  PagedArray& operator=(const PagedArray&) = delete;

  std::uint32_t Size() const { return size_; }

  T& operator[](std::uint32_t index) { return pages_[index >> kPageBits][index & kPageMask]; }
  const T& operator[](std::uint32_t index) const {
    return pages_[index >> kPageBits][index & kPageMask];
  }

  // Appends a default element and returns its index.
  std::uint32_t Add() {
    if ((size_ & kStepMask) == 0) ReadyStep();
    new (&(*this)[size_]) T();
    return size_++;
  }

 private:
  // 6 MB of 24-byte nodes, 4 MB of 16-byte attributes: whole huge pages, none of them partly
  // unused but in the last page.
  static constexpr unsigned kPageBits = 18;
  static constexpr std::uint32_t kPageMask = (1u << kPageBits) - 1;
  static constexpr unsigned kStepBits = 14;
  static constexpr std::uint32_t kStepMask = (1u << kStepBits) - 1;
  static constexpr std::size_t kStepBytes = sizeof(T) << kStepBits;
  static constexpr std::size_t kPageMemory = sizeof(T) << kPageBits;

  // Readies the next step's elements, on a new page when the last one is full.
  void ReadyStep() {
    if ((size_ & kPageMask) == 0) {
      pages_.reserve(pages_.size() + 1);  // so that a failure cannot lose the page taken below
      void* page = platform::AllocateLarge(kPageMemory);
      if (page == nullptr) throw std::bad_alloc();
      pages_.push_back(static_cast<T*>(page));
    }
    platform::ReadyLarge(&(*this)[size_], kStepBytes);
  }

  std::vector<T*> pages_;
  std::uint32_t size_ = 0;
};

}  // namespace tomil

#pragma once

#include <cstdint>
#include <functional>

namespace tomil {

// Elements nested deeper than this are refused when a source is parsed.
inline constexpr int kMaxNestingDepth = 1000;

// An element with more attributes and namespace declarations than this is refused when a source is
// parsed: a hostile source could otherwise make every attribute lookup a long search.
inline constexpr int kMaxAttributes = 1000;

// Told, while a file is parsed, how many of its bytes were read so far and how many it holds
// (0 when its size cannot be told).
using ReadProgress = std::function<void(std::uint64_t read, std::uint64_t total)>;

}  // namespace tomil

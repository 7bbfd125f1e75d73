#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tomil {

// The bytes of persons' content as a relative block holds it. Copying a person whose content holds
// no picture does nothing but write these bytes, the same ones in whatever block they stand, so a
// person copied again (the persons of a family are copied into each other's documents, one after
// the other) is written from the bytes of an earlier copy instead of being walked again. The latest
// copies are kept up to a limit in bytes; the oldest go first.
class RelativeContents {
 public:
  static constexpr std::size_t kDefaultLimit = 4 << 20;

  explicit RelativeContents(std::size_t limit = kDefaultLimit) : limit_(limit) {}

  // The content kept for the person (XmlNode::Identity), or null.
  const std::string* Find(std::uint64_t person) const;
  // Keeps the content of a person that has none kept; content beyond the limit is not kept.
  void Keep(std::uint64_t person, std::string_view content);
  void Clear();

 private:
  // What one kept content counts against the limit: its bytes and its entry.
  static std::size_t Cost(std::size_t size) { return size + 64; }

  std::unordered_map<std::uint64_t, std::string> contents_;
  std::deque<std::uint64_t> oldest_first_;
  std::size_t cost_ = 0;
  std::size_t limit_;
};

}  // namespace tomil

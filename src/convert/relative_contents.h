#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "xml/xml_node.h"

namespace tomil {

// The bytes of persons' content as a relative block holds them: the same in whatever block they
// stand, as long as the source stays as it is. A person copied again (the persons of a family are
// copied into each other's documents, one after the other) is written from the bytes of an earlier
// copy instead of being walked again; the picture elements the copy met are kept beside them, to be
// written as a copy writes them. The latest copies are kept up to a limit in bytes; the oldest go
// first. A person is known by its number in the person index (IndexedPerson::Number).
class RelativeContents {
 public:
  static constexpr std::size_t kDefaultLimit = 4 << 20;

  struct Kept {
    std::string content;
    std::vector<XmlNode> pictures;
  };

  explicit RelativeContents(std::size_t limit = kDefaultLimit) : limit_(limit) {}

  // What is kept for the person, or null.
  const Kept* Find(std::size_t person) const {
    return person < kept_.size() ? kept_[person].get() : nullptr;
  }
  // Keeps the content of a person that has none kept; what is beyond the limit is not kept.
  void Keep(std::size_t person, std::string_view content, std::vector<XmlNode> pictures);
  void Clear();

 private:
  // What one kept content counts against the limit: its bytes and its entry.
  static std::size_t Cost(std::size_t size, std::size_t pictures) {
    return size + pictures * sizeof(XmlNode) + 64;
  }

  // By the person's number: an index, not a hash lookup, for every relative copied.
  std::vector<std::unique_ptr<Kept>> kept_;
  std::deque<std::size_t> oldest_first_;
  std::size_t cost_ = 0;
  std::size_t limit_;
};

}  // namespace tomil

#pragma once

#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "support/xml_node.h"
#include "support/xml_node_list.h"

namespace tomil {

// The persons of the source's person list by their id, built once per run. A lookup gives exactly
// what a scan of the whole list would: every person whose id attribute equals the id byte for
// byte, in document order, duplicates included; a person without an id attribute matches nothing.
class PersonIndex {
 public:
  // Indexes the child nodes of the person list element.
  void Build(const XmlNode& list);
  void Clear() {
    persons_by_id_.clear();
    list_ = XmlNode();
  }

  // The person list element the index was built from.
  const XmlNode& List() const { return list_; }

  std::span<const XmlNode> Find(std::string_view id) const;

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept;
  };
  XmlNode list_;
  std::unordered_map<std::string, std::vector<XmlNode>, Hash, std::equal_to<>> persons_by_id_;
};

}  // namespace tomil

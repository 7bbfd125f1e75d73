#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/keyed_hash.h"
#include "xml/xml_node.h"
#include "xml/xml_node_list.h"

namespace tomil {

// A person of the list together with its number: the persons that have an id are numbered from 0
// in document order, so that what the pass remembers of a person can sit in a plain array.
struct IndexedPerson {
  XmlNode Node;
  std::size_t Number = 0;
};

// The persons of the source's person list by their id, built once per run. A lookup gives exactly
// what a scan of the whole list would: every person whose id attribute equals the id byte for
// byte, in document order, duplicates included; a person without an id attribute matches nothing.
class PersonIndex {
 public:
  // Indexes the child nodes of the person list element.
  void Build(const XmlNode& list);
  void Clear();

  // The person list element the index was built from.
  const XmlNode& List() const { return list_; }
  // How many persons are numbered.
  std::size_t Count() const { return persons_.size(); }

  std::span<const IndexedPerson> Find(std::string_view id) const;

 private:
  // Where the persons of one id stand in persons_.
  struct Range {
    static constexpr std::uint32_t kUnplaced = ~std::uint32_t{0};
    std::uint32_t first = kUnplaced;
    std::uint32_t count = 0;
  };
  Range& RangeToFill(std::string_view id);
  const Range* RangeOf(std::string_view id) const;

  XmlNode list_;
  // Ids written as plain decimal numbers (the usual ids) below a bound that the person count sets
  // are found by their value, in an array: the persons of a family have neighbouring ids, so their
  // lookups stay in the same memory. Every other id is hashed, under the process's key: the ids
  // are the source's, and a source could hold many that one fixed hash puts in one bucket.
  std::vector<Range> by_number_;
  std::unordered_map<std::string, Range, KeyedHash, std::equal_to<>> ranges_;
  // Every person with an id, those of one id side by side: one array instead of one per id.
  std::vector<IndexedPerson> persons_;
};

}  // namespace tomil

#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "xml/memory_block.h"

namespace tomil {

// The nodes of a store as records of bytes, one after another in document order, in pages that
// never move: a node's number is where its record starts, the page in its high bits and the place
// in the page in the low ones. Records differ in size (a short text is held in its node's record),
// so a large source takes about the memory its nodes' contents need. A record never straddles two
// pages; one larger than a page gets a page of its own. The first pages are small, so that a small
// source takes little memory.
class NodeRecords {
 public:
  using Index = std::uint32_t;
  static constexpr unsigned kPlaceBits = 22;
  static constexpr std::size_t kPageSize = std::size_t{1} << kPlaceBits;
  // Pages are numbered below this, which leaves room above End for the nodes a conversion adds.
  static constexpr std::size_t kMostPages = (std::size_t{1} << (32 - kPlaceBits)) - 2;

  // Where a record of size bytes would go if it were added now.
  Index Where(std::size_t size) const;
  // Adds a record of size bytes where Where(size) tells, and returns where to write it. Fails with
  // XmlError when the store has no number left for it.
  char* Add(std::size_t size);

  const char* At(Index node) const {
    return pages_[node >> kPlaceBits].Data() + (node & kPlaceMask);
  }
  char* At(Index node) { return pages_[node >> kPlaceBits].Data() + (node & kPlaceMask); }

  // The record after the one at node, which is size bytes long; End after the last.
  Index Next(Index node, std::size_t size) const;
  // Where the next record will start, as a holder records the end of its nodes; Follow tells what
  // that is once the records that came after are added.
  Index Following() const;
  Index Follow(Index following) const;
  // The first number past all records.
  Index End() const { return static_cast<Index>(pages_.size() << kPlaceBits); }

 private:
  static constexpr Index kPlaceMask = (Index{1} << kPlaceBits) - 1;
  static constexpr std::size_t kFirstPage = 64 << 10;

  struct Page {
    MemoryBlock block;
    std::size_t used = 0;
    const char* Data() const { return block.Data(); }
    char* Data() { return block.Data(); }
  };
  bool Fits(std::size_t size) const;

  std::vector<Page> pages_;
};

}  // namespace tomil

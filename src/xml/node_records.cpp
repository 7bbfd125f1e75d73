#include "xml/node_records.h"

#include <algorithm>
#include <new>

#include "base/errors.h"
#include "base/translation.h"

namespace tomil {

// Whether the last page has room for size bytes more: its ready part is grown on demand.
bool NodeRecords::Fits(std::size_t size) const {
  if (pages_.empty()) return false;
  const Page& last = pages_.back();
  return last.used + size <= last.block.Size();
}

NodeRecords::Index NodeRecords::Where(std::size_t size) const {
  if (Fits(size))
    return static_cast<Index>(((pages_.size() - 1) << kPlaceBits) + pages_.back().used);
  return End();
}

char* NodeRecords::Add(std::size_t size) {
  if (!Fits(size)) {
    if (pages_.size() >= kMostPages) {
      throw XmlError(Translate("it holds more nodes than the converter can number"));
    }
    // Pages double from the first up to a page's full size; a record larger than that is alone
    // in a page of its own size.
    const std::size_t grown = pages_.empty() ? kFirstPage : pages_.back().block.Size() * 2;
    pages_.reserve(pages_.size() + 1);  // so that a failure cannot lose the block taken below
    pages_.push_back(Page{MemoryBlock(std::max(std::min(grown, kPageSize), size))});
  }
  Page& last = pages_.back();
  if (!last.block.MakeReady(last.used + size)) throw std::bad_alloc();
  char* at = last.Data() + last.used;
  last.used += size;
  return at;
}

NodeRecords::Index NodeRecords::Next(Index node, std::size_t size) const {
  const std::size_t page = node >> kPlaceBits;
  const std::size_t place = (node & kPlaceMask) + size;
  if (place < pages_[page].used) return node + static_cast<Index>(size);
  return static_cast<Index>((page + 1) << kPlaceBits);
}

NodeRecords::Index NodeRecords::Following() const {
  if (pages_.empty() || pages_.back().used >= kPageSize) return End();
  return static_cast<Index>(((pages_.size() - 1) << kPlaceBits) + pages_.back().used);
}

NodeRecords::Index NodeRecords::Follow(Index following) const {
  const std::size_t page = following >> kPlaceBits;
  if (page >= pages_.size() || (following & kPlaceMask) < pages_[page].used) return following;
  return static_cast<Index>((page + 1) << kPlaceBits);
}

}  // namespace tomil

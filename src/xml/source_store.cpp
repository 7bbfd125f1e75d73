/*
 * Decodes a store's nodes from packed records that lie in document order. A record's first byte
 * tells its kind and layout, and ReadHolder or ReadLeaf unpacks the numbers behind it for the
 * other methods. Children and siblings are found by working out where a record or a whole subtree
 * ends. Reading a node changes only the map of texts read again from the source, which has its own
 * lock.
 */
#include "xml/source_store.h"

#include <cstring>

#include "xml/internal/node_record.h"

namespace tomil {

using node_record::GetFixed;
using node_record::GetVarint;
using node_record::SkipVarint;

NodeKind SourceStore::Kind(Index node) const {
  return static_cast<NodeKind>(records_.At(node)[0] & node_record::kKindMask);
}

// The numbers must be read in this order, as each read tells where the next one starts. The parent
// is kept as a distance back: node 500 with distance 40 has parent 460.
SourceStore::Holder SourceStore::ReadHolder(Index node) const {
  const char* record = records_.At(node);
  const char* at =
      record + ((record[0] & node_record::kCompact) != 0 ? 1 : node_record::kHolderFixed);
  Holder holder{};
  std::uint32_t distance = 0;
  at = GetVarint(at, distance);
  at = GetVarint(at, holder.name);
  holder.first_attribute = GetVarint(at, holder.attributes);
  holder.parent = node - distance;
  return holder;
}

SourceStore::Leaf SourceStore::ReadLeaf(Index node) const {
  const char* at = records_.At(node);
  Leaf leaf{};
  leaf.tag = static_cast<std::uint8_t>(*at++);
  std::uint32_t distance = 0;
  at = GetVarint(at, distance);
  leaf.parent = node - distance;
  // Other leaves have no name in their record, so their next number is already the size.
  if (static_cast<NodeKind>(leaf.tag & node_record::kKindMask) == NodeKind::ProcessingInstruction) {
    at = GetVarint(at, leaf.name);
  }
  leaf.payload = GetVarint(at, leaf.size);
  return leaf;
}

// leaf.size is the length of the text, not of the payload, when the text is elsewhere: a text of
// 5000 bytes held apart adds only a pointer's size here.
std::size_t SourceStore::LeafSize(Index node, const Leaf& leaf) const {
  std::size_t payload = leaf.size;
  if ((leaf.tag & node_record::kInSource) != 0) {
    payload = static_cast<std::size_t>(SkipVarint(leaf.payload) - leaf.payload);
  } else if ((leaf.tag & node_record::kHeldApart) != 0) {
    payload = sizeof(const char*);
  }
  return static_cast<std::size_t>(leaf.payload - records_.At(node)) + payload;
}

SourceStore::Index SourceStore::Parent(Index node) const {
  return HoldsNodes(Kind(node)) ? ReadHolder(node).parent : ReadLeaf(node).parent;
}

std::uint32_t SourceStore::NameOf(Index node) const {
  return HoldsNodes(Kind(node)) ? ReadHolder(node).name : ReadLeaf(node).name;
}

bool SourceStore::InSource(Index node) const {
  return (records_.At(node)[0] & node_record::kInSource) != 0;
}

// Call this only for a node that InSource confirms; in other leaves the payload is no span number.
const SourceSpan& SourceStore::SpanOf(Index node) const {
  std::uint32_t span = 0;
  GetVarint(ReadLeaf(node).payload, span);
  return spans_[span];
}

std::string_view SourceStore::Text(Index node) const {
  if (HoldsNodes(Kind(node))) return {};
  const Leaf leaf = ReadLeaf(node);
  if ((leaf.tag & node_record::kInSource) != 0) {
    // Held during the file read too, so a second thread asking for the same node waits and then
    // finds the text kept.
    MutexLock lock(read_again_lock_);
    const auto [kept, added] = read_again_.try_emplace(node);
    if (added) {
      try {
        source_->ReadBack(SpanOf(node), kept->second);
      } catch (...) {
        // An entry left behind would make the next call return an empty or partial text as if it
        // had been read.
        read_again_.erase(kept);
        throw;
      }
    }
    return kept->second;
  }
  if ((leaf.tag & node_record::kHeldApart) != 0) {
    const char* text = nullptr;
    // Copied out because a packed record gives the pointer no alignment.
    std::memcpy(&text, leaf.payload, sizeof text);
    return {text, leaf.size};
  }
  return {leaf.payload, leaf.size};
}

// A compact holder has one child or none, told by a bit. Others keep the count in one byte, unless
// it reaches kManyChildren: then the count is in many_children_.
std::uint32_t SourceStore::ChildCount(Index node) const {
  if (!HoldsNodes(Kind(node))) return 0;
  const char* record = records_.At(node);
  if ((record[0] & node_record::kCompact) != 0) return (record[0] & node_record::kOneText) != 0;
  const auto children = static_cast<std::uint8_t>(record[node_record::kChildrenAt]);
  if (children < node_record::kManyChildren) return children;
  return many_children_.at(node);
}

// Attributes vary in length, so all are walked to find the holder's end. For a holder without
// children this gives the record after it, which NextSibling relies on.
SourceStore::Index SourceStore::FirstChild(Index node) const {
  if (!HoldsNodes(Kind(node))) return records_.Next(node, LeafSize(node, ReadLeaf(node)));
  const Holder holder = ReadHolder(node);
  const char* at = holder.first_attribute;
  Attribute attribute{};
  for (std::uint32_t k = 0; k < holder.attributes; ++k) at = ReadAttribute(at, attribute);
  return records_.Next(node, static_cast<std::size_t>(at - records_.At(node)));
}

SourceStore::Index SourceStore::NextSibling(Index node) const {
  if (!HoldsNodes(Kind(node))) return records_.Next(node, LeafSize(node, ReadLeaf(node)));
  const std::uint8_t tag = static_cast<std::uint8_t>(records_.At(node)[0]);
  if ((tag & node_record::kCompact) == 0) {
    // The stored end may be a place that no record took because the next one went to a new page;
    // Follow then gives that page's start.
    return records_.Follow(GetFixed(records_.At(node) + node_record::kEndAt));
  }
  const Index after = FirstChild(node);
  if ((tag & node_record::kOneText) == 0) return after;
  return records_.Next(after, LeafSize(after, ReadLeaf(after)));
}

std::uint32_t SourceStore::AttributeCount(Index element) const {
  return Kind(element) == NodeKind::Element ? ReadHolder(element).attributes : 0;
}

const char* SourceStore::ReadAttribute(const char* at, Attribute& attribute) {
  std::uint32_t size = 0;
  at = GetVarint(at, attribute.name);
  at = GetVarint(at, size);
  attribute.value = {at, size};
  return at + size;
}

// position must be below AttributeCount, as the walk does not check for the last attribute.
// Position 2 decodes three attributes.
SourceStore::Attribute SourceStore::AttributeAt(Index element, std::uint32_t position) const {
  const char* at = ReadHolder(element).first_attribute;
  Attribute attribute{};
  for (std::uint32_t k = 0; k <= position; ++k) at = ReadAttribute(at, attribute);
  return attribute;
}

// The mark first: it is one bit, and few elements have it.
bool SourceStore::IsPicture(Index element) const {
  if (!MarksPicture(element) || ChildCount(element) != 1) return false;
  const NodeKind child = Kind(FirstChild(element));
  return child == NodeKind::Text || child == NodeKind::CData;
}

bool SourceStore::MarksPicture(Index element) const {
  const auto tag = static_cast<std::uint8_t>(records_.At(element)[0]);
  return static_cast<NodeKind>(tag & node_record::kKindMask) == NodeKind::Element &&
         (tag & node_record::kMarksPicture) != 0;
}

std::optional<std::string_view> SourceStore::FindAttribute(Index element,
                                                           std::string_view base_name) const {
  if (Kind(element) != NodeKind::Element) return std::nullopt;
  const Holder holder = ReadHolder(element);
  const char* at = holder.first_attribute;
  Attribute attribute{};
  for (std::uint32_t k = 0; k < holder.attributes; ++k) {
    at = ReadAttribute(at, attribute);
    // Where several attributes share a base name, the first in the record wins.
    if (names_[attribute.name].base == base_name) return attribute.value;
  }
  return std::nullopt;
}

std::string_view SourceStore::AttributeBaseName(Index element, std::uint32_t position) const {
  return names_[AttributeAt(element, position).name].base;
}

std::string_view SourceStore::AttributeFullName(Index element, std::uint32_t position) const {
  return names_[AttributeAt(element, position).name].full;
}

std::string_view SourceStore::AttributeValue(Index element, std::uint32_t position) const {
  return AttributeAt(element, position).value;
}

}  // namespace tomil

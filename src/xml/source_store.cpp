#include "xml/source_store.h"

namespace tomil {

std::string_view SourceStore::Text(Index node) const {
  const Node& record = nodes_[node];
  if (record.in_source) {
    MutexLock lock(read_again_lock_);
    const auto [kept, added] = read_again_.try_emplace(node);
    if (added) {
      try {
        source_->ReadBack(SpanOf(node), kept->second);
      } catch (...) {
        read_again_.erase(kept);
        throw;
      }
    }
    return kept->second;
  }
  switch (record.kind) {
    case NodeKind::Text:
    case NodeKind::CData:
    case NodeKind::Comment:
    case NodeKind::ProcessingInstruction:
      return {record.text, record.end_or_size};
    default:
      return {};
  }
}

namespace {

// The document and the elements hold other nodes; every other node is a leaf.
bool HoldsNodes(NodeKind kind) { return kind == NodeKind::Element || kind == NodeKind::Document; }

}  // namespace

std::uint32_t SourceStore::ChildCount(Index node) const {
  const Node& record = nodes_[node];
  return HoldsNodes(record.kind) ? record.element.child_count : 0;
}

SourceStore::Index SourceStore::NextSibling(Index node) const {
  const Node& record = nodes_[node];
  return HoldsNodes(record.kind) ? record.end_or_size : node + 1;
}

std::uint32_t SourceStore::AttributeCount(Index element) const {
  const Node& record = nodes_[element];
  return record.kind == NodeKind::Element ? record.attribute_count : 0;
}

bool SourceStore::IsPicture(Index element) const {
  if (ChildCount(element) != 1) return false;
  const NodeKind child = Kind(FirstChild(element));
  return (child == NodeKind::Text || child == NodeKind::CData) && MarksPicture(element);
}

bool SourceStore::MarksPicture(Index element) const {
  if (NamesPicture(BaseName(element))) return true;
  const std::uint32_t attributes = AttributeCount(element);
  return attributes > 0 && AttributeBaseName(element, attributes - 1) == "b64" &&
         AttributeValue(element, attributes - 1) == "T";
}

std::string_view SourceStore::AttributeBaseName(Index element, std::uint32_t position) const {
  return names_[AttributeAt(element, position).name].base;
}

std::string_view SourceStore::AttributeFullName(Index element, std::uint32_t position) const {
  return names_[AttributeAt(element, position).name].full;
}

std::string_view SourceStore::AttributeValue(Index element, std::uint32_t position) const {
  const Attribute& attribute = AttributeAt(element, position);
  return {attribute.value, attribute.size};
}

}  // namespace tomil

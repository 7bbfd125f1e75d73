/*
 * Maps positions to handles over two sources of nodes: first the owner's nodes in the store, then
 * the children added to it. The constructor sums both into the size, and At sends a position to
 * the right side, walking stored children with a cursor. FindChild searches through At, and
 * FindOrAddChild builds on it, adding to the source and growing this list's size.
 */
#include "xml/xml_node_list.h"

#include <string>

#include "base/errors.h"
#include "base/translation.h"
#include "xml/internal/xml_names.h"
#include "xml/xml_source.h"

namespace tomil {

// A handle's lists are made here, beside the list itself, so that the handle needs no list.
XmlNodeList XmlNode::AttributeList() const {
  Check();
  if (IsAttribute()) throw XmlError(Translate("an attribute has no attributes"));
  return XmlNodeList(source_, node_, XmlNodeList::Of::Attributes);
}

XmlNodeList XmlNode::ChildList() const {
  Check();
  if (IsAttribute()) throw XmlError(Translate("an attribute has no child nodes"));
  return XmlNodeList(source_, node_, XmlNodeList::Of::Children);
}

XmlNodeList::XmlNodeList(XmlSource* source, Index owner, Of of)
    : source_(source), owner_(owner), of_(of) {
  size_ = StoredCount();
  // Attributes come from the store alone; additions are children only.
  if (of_ == Of::Children && !source_->additions->children.empty()) {
    const auto added = source_->additions->children.find(owner_);
    if (added != source_->additions->children.end()) size_ += added->second.size();
  }
}

bool XmlNodeList::OwnerIsAdded() const { return owner_ >= source_->store->End(); }

// The owner's nodes in the store, without the added ones.
std::uint32_t XmlNodeList::StoredCount() const {
  if (OwnerIsAdded()) return 0;
  const SourceStore& store = *source_->store;
  return of_ == Of::Children ? store.ChildCount(owner_) : store.AttributeCount(owner_);
}

std::string XmlNodeList::OwnerLabel() const {
  const std::string_view name = XmlNode(source_, owner_).BaseName();
  // The document's base name is empty, which picks this label.
  return name.empty() ? std::string(Translate("the document")) : "<" + std::string(name) + ">";
}

XmlNode XmlNodeList::At(std::size_t index) {
  if (index >= size_) {
    throw XmlError(Format(of_ == Of::Children
                              ? Translate("position %1$d is beyond the %2$d child nodes of %3$s")
                              : Translate("position %1$d is beyond the %2$d attributes of %3$s"),
                          index, size_, OwnerLabel()));
  }
  if (of_ == Of::Attributes) return XmlNode(source_, owner_, static_cast<std::uint32_t>(index));
  const std::uint32_t stored = StoredCount();
  // With 3 stored and 2 added children, position 4 is the second added one, at 4 - 3 = 1.
  if (index >= stored)
    return XmlNode(source_, source_->additions->children.at(owner_)[index - stored]);
  const SourceStore& store = *source_->store;
  // Siblings are followed forwards only. From position 5, asking for 7 takes two steps, while
  // asking for 2 starts again at the first child. There is a first child, since index is below
  // stored.
  if (!has_cursor_ || index < cursor_position_) {
    cursor_ = store.FirstChild(owner_);
    cursor_position_ = 0;
    has_cursor_ = true;
  }
  while (cursor_position_ < index) {
    cursor_ = store.NextSibling(cursor_);
    ++cursor_position_;
  }
  return XmlNode(source_, cursor_);
}

XmlNode XmlNodeList::FindChild(std::string_view name) {
  for (std::size_t k = 0; k < size_; ++k) {
    const XmlNode node = At(k);
    const NodeKind kind = node.Kind();
    if (kind != NodeKind::Element && kind != NodeKind::Attribute) continue;
    if (node.BaseName() == name || node.FullName() == name) return node;
  }
  return {};
}

XmlNode XmlNodeList::FindOrAddChild(std::string_view name) {
  XmlNode found = FindChild(name);
  if (!found.IsNone()) return found;
  if (of_ != Of::Children)
    throw XmlError(Translate("cannot add an element to a list of attributes"));
  // A refused name throws here, before the source or the size has changed. The returned flag is of
  // use only to a writer.
  xml_internal::CheckWritableName(name);
  const Index added = source_->additions->Add(source_->store->End(),
                                              {NodeKind::Element, std::string(name), owner_});
  ++size_;
  return XmlNode(source_, added);
}

}  // namespace tomil

/*
 * Answers for one handle by telling three cases apart, in this order: an attribute, a node added
 * to the source, a node of the store. Numbers below the store's End() belong to the store, and
 * those from End() on count into the source's additions. The text of an element is found through
 * ChildCount and FirstChild, which put stored children before added ones. Check stops a handle
 * without a source with XmlError before the pointer is followed, while Kind answers None for it.
 */
#include "xml/xml_node.h"

#include <optional>
#include <string>

#include "base/errors.h"
#include "base/translation.h"

namespace tomil {

const SourceStore& XmlNode::Store() const { return *source_->store; }

namespace {

// The added node that a handle's number names.
const SourceAdditions::Node& AddedNode(const XmlSource& source, SourceStore::Index node) {
  // With End() at 500, number 502 is nodes[2]. A number below End() would wrap round, so callers
  // test IsAdded first.
  return source.additions->nodes[node - source.store->End()];
}

// The children added to an element, or none.
const std::vector<SourceStore::Index>* AddedChildren(const XmlSource& source,
                                                     SourceStore::Index element) {
  const auto added = source.additions->children.find(element);
  return added == source.additions->children.end() ? nullptr : &added->second;
}

}  // namespace

bool XmlNode::IsAdded() const { return node_ >= Store().End(); }

// Counts the children as the element's ChildList does: the stored ones, then the added ones.
std::size_t XmlNode::ChildCount() const {
  const std::size_t stored = IsAdded() ? 0 : Store().ChildCount(node_);
  const std::vector<Index>* added = AddedChildren(*source_, node_);
  return stored + (added == nullptr ? 0 : added->size());
}

// The first child, as ChildList().At(0) finds it; the element has one at least.
XmlNode XmlNode::FirstChild() const {
  if (!IsAdded() && Store().ChildCount(node_) > 0)
    return XmlNode(source_, Store().FirstChild(node_));
  // front() needs a child list that exists and is not empty; callers make sure first that
  // ChildCount() is 1.
  return XmlNode(source_, AddedChildren(*source_, node_)->front());
}

void XmlNode::Check() const {
  if (source_ == nullptr) throw XmlError(Translate("the node does not exist"));
}

NodeKind XmlNode::Kind() const {
  if (source_ == nullptr) return NodeKind::None;
  // node_ holds the element's number here, so without this test coming first an attribute would
  // pass for its element.
  if (IsAttribute()) return NodeKind::Attribute;
  if (IsAdded()) return AddedNode(*source_, node_).kind;
  return Store().Kind(node_);
}

std::string_view XmlNode::BaseName() const {
  Check();
  if (IsAttribute()) return Store().AttributeBaseName(node_, attribute_);
  if (IsAdded()) return AddedNode(*source_, node_).name;
  const NodeKind kind = Store().Kind(node_);
  if (kind != NodeKind::Element && kind != NodeKind::ProcessingInstruction) return {};
  return Store().BaseName(node_);
}

std::string_view XmlNode::FullName() const {
  Check();
  if (IsAttribute()) return Store().AttributeFullName(node_, attribute_);
  if (IsAdded() || Store().Kind(node_) != NodeKind::Element) return BaseName();
  return Store().FullName(node_);
}

std::string_view XmlNode::ViewText() const {
  Check();
  if (IsAttribute()) return Store().AttributeValue(node_, attribute_);
  const NodeKind kind = Kind();
  if (kind != NodeKind::Element) return IsAdded() ? std::string_view() : Store().Text(node_);
  const std::size_t children = ChildCount();
  if (children == 0) {
    // Read, an element without child nodes holds an empty text, as the documents always have: a
    // picture's empty file element is a text leaf from then on.
    source_->additions->Add(Store().End(), {NodeKind::Text, {}, node_});
    return {};
  }
  // The recursion ends one level down, as the child is no element. A lone comment or child
  // element, or a text beside a comment, ends in the error below.
  if (children == 1) {
    const XmlNode child = FirstChild();
    const NodeKind child_kind = child.Kind();
    if (child_kind == NodeKind::Text || child_kind == NodeKind::CData) return child.ViewText();
  }
  throw XmlError(Format(Translate("the element <%s> does not hold a single text"), BaseName()));
}

StoreText XmlNode::SharedText() const {
  Check();
  if (!IsAttribute() && !IsAdded()) {
    if (Kind() != NodeKind::Element) return StoreText(source_->store, node_);
    if (ChildCount() == 1) {
      const XmlNode child = FirstChild();
      const NodeKind kind = child.Kind();
      // An added text has no index in the store to share, so it goes through ViewText instead.
      if ((kind == NodeKind::Text || kind == NodeKind::CData) && !child.IsAdded()) {
        return StoreText(source_->store, child.node_);
      }
    }
  }
  return StoreText(source_->store, ViewText());
}

XmlValue XmlNode::ReadAttribute(std::string_view name) const {
  Check();
  if (IsAttribute() || IsAdded()) return {};
  const std::optional<std::string_view> value = Store().FindAttribute(node_, name);
  // An attribute that is there but empty gives an empty text, not null.
  if (!value) return {};
  return XmlValue::Text(std::string(*value));
}

bool XmlNode::MarksPicture() const {
  if (Kind() != NodeKind::Element) return false;
  if (IsAdded()) return SourceStore::NamesPicture(AddedNode(*source_, node_).name);
  return Store().MarksPicture(node_);
}

XmlNode XmlNode::ParentElement() const {
  Check();
  // Dropping the attribute number leaves a handle to the element, since both keep the same node_.
  if (IsAttribute()) return XmlNode(source_, node_);
  if (IsAdded()) return XmlNode(source_, AddedNode(*source_, node_).parent);
  if (node_ == SourceStore::kDocument) return {};
  return XmlNode(source_, Store().Parent(node_));
}

}  // namespace tomil

#include "xml/xml_node.h"

#include "base/errors.h"
#include "xml/xml_document.h"
#include "xml/xml_node_list.h"

namespace tomil {

const SourceStore& XmlNode::Store() const { return *source_->store; }

namespace {

// The added node that a handle's number names.
const SourceAdditions::Node& AddedNode(const XmlSource& source, SourceStore::Index node) {
  return source.additions->nodes[node - source.store->NodeCount()];
}

}  // namespace

bool XmlNode::IsAdded() const { return node_ >= Store().NodeCount(); }

void XmlNode::Check() const {
  if (source_ == nullptr) throw XmlError("the node does not exist");
}

NodeKind XmlNode::Kind() const {
  if (source_ == nullptr) return NodeKind::None;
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
  const XmlNodeList children = ChildList();
  if (children.Size() == 0) {
    // Read, an element without child nodes holds an empty text, as the documents always have: a
    // picture's empty file element is a text leaf from then on.
    source_->additions->Add(Store().NodeCount(), {NodeKind::Text, {}, node_});
    return {};
  }
  if (children.Size() == 1) {
    const XmlNode child = children.At(0);
    const NodeKind child_kind = child.Kind();
    if (child_kind == NodeKind::Text || child_kind == NodeKind::CData) return child.ViewText();
  }
  throw XmlError("the element <" + std::string(BaseName()) + "> does not hold a single text");
}

StoreText XmlNode::SharedText() const {
  Check();
  if (!IsAttribute() && !IsAdded()) {
    if (Kind() != NodeKind::Element) return StoreText(source_->store, node_);
    const XmlNodeList children = ChildList();
    if (children.Size() == 1) {
      const XmlNode child = children.At(0);
      const NodeKind kind = child.Kind();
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
  const SourceStore& store = Store();
  const std::uint32_t count = store.AttributeCount(node_);
  for (std::uint32_t k = 0; k < count; ++k) {
    if (store.AttributeBaseName(node_, k) == name) {
      return XmlValue::Text(std::string(store.AttributeValue(node_, k)));
    }
  }
  return {};
}

XmlNodeList XmlNode::AttributeList() const {
  Check();
  if (IsAttribute()) throw XmlError("an attribute has no attributes");
  return XmlNodeList(source_, node_, XmlNodeList::Of::Attributes);
}

XmlNodeList XmlNode::ChildList() const {
  Check();
  if (IsAttribute()) throw XmlError("an attribute has no child nodes");
  return XmlNodeList(source_, node_, XmlNodeList::Of::Children);
}

XmlNode XmlNode::ParentElement() const {
  Check();
  if (IsAttribute()) return XmlNode(source_, node_);
  if (IsAdded()) return XmlNode(source_, AddedNode(*source_, node_).parent);
  if (node_ == SourceStore::kDocument) return {};
  return XmlNode(source_, Store().Parent(node_));
}

}  // namespace tomil

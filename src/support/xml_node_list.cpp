#include "support/xml_node_list.h"

#include <libxml/tree.h>

#include <utility>

#include "support/errors.h"
#include "support/xml_internal.h"

namespace tomil {

using xml_internal::Chars;
using xml_internal::View;

DetachedNode::DetachedNode(std::shared_ptr<_xmlDoc> document, _xmlNode* node)
    : document_(std::move(document)), node_(node) {}

DetachedNode::DetachedNode(DetachedNode&& other) noexcept
    : document_(std::move(other.document_)), node_(std::exchange(other.node_, nullptr)) {}

DetachedNode::~DetachedNode() {
  if (node_ != nullptr) xmlFreeNode(node_);
}

XmlNodeList::XmlNodeList(std::shared_ptr<_xmlDoc> document, _xmlNode* owner, Of of)
    : document_(std::move(document)), owner_(owner), of_(of) {
  xmlNode* first = nullptr;
  if (of == Of::Children) {
    first = owner->children;
  } else if (owner->type == XML_ELEMENT_NODE) {
    first = reinterpret_cast<xmlNode*>(owner->properties);
  }
  for (xmlNode* node = first; node != nullptr; node = node->next) nodes_.push_back(node);
}

XmlNode XmlNodeList::At(std::size_t index) const {
  if (index >= nodes_.size()) {
    throw XmlError("position " + std::to_string(index) + " is beyond the " +
                   std::to_string(nodes_.size()) +
                   (of_ == Of::Children ? " child nodes" : " attributes") + " of <" +
                   std::string(View(owner_->name)) + ">");
  }
  return XmlNode(document_, nodes_[index]);
}

XmlNode XmlNodeList::FindChild(std::string_view name) const {
  for (xmlNode* node : nodes_) {
    if (node->type != XML_ELEMENT_NODE && node->type != XML_ATTRIBUTE_NODE) continue;
    if (View(node->name) == name || xml_internal::FullName(node) == name) {
      return XmlNode(document_, node);
    }
  }
  return {};
}

XmlNode XmlNodeList::Named(std::string_view name) {
  XmlNode found = FindChild(name);
  if (!found.IsNone()) return found;
  xml_internal::CheckWritableName(name);
  xmlNode* added = xmlNewDocNode(owner_->doc, nullptr, Chars(std::string(name)), nullptr);
  xmlAddChild(owner_, added);
  nodes_.push_back(added);
  return XmlNode(document_, added);
}

void XmlNodeList::InsertAt(std::size_t position, DetachedNode node) {
  if (of_ != Of::Children || position > nodes_.size()) {
    throw XmlError("cannot insert a node at position " + std::to_string(position));
  }
  xmlNode* inserted = std::exchange(node.node_, nullptr);
  if (position == nodes_.size()) {
    xmlAddChild(owner_, inserted);
  } else {
    xmlAddPrevSibling(nodes_[position], inserted);
  }
  nodes_.insert(nodes_.begin() + static_cast<std::ptrdiff_t>(position), inserted);
}

}  // namespace tomil

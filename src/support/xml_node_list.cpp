/*
 * Walks the children or attributes of a node by position or name, and places new nodes among the
 * children. A list holds no nodes of its own, only a count taken at construction and a cursor into
 * libxml2's sibling chain, so its own additions must keep both in step with the tree. A
 * DetachedNode owns its node until InsertAt takes the pointer out of it; from then on the tree
 * does.
 */
#include "support/xml_node_list.h"

#include <libxml/tree.h>

#include <utility>

#include "support/errors.h"
#include "support/xml_internal.h"

namespace tomil {

using xml_internal::Chars;
using xml_internal::View;

DetachedNode::DetachedNode(XmlDocumentRef document, _xmlNode* node)
    : document_(std::move(document)), node_(node) {}

DetachedNode::DetachedNode(DetachedNode&& other) noexcept
    : document_(std::move(other.document_)), node_(std::exchange(other.node_, nullptr)) {}

DetachedNode::~DetachedNode() {
  // This body runs before document_ is released, so the document and the name dictionary that the
  // node may point into still exist.
  if (node_ != nullptr) xmlFreeNode(node_);
}

XmlNodeList::XmlNodeList(XmlDocumentRef document, _xmlNode* owner, Of of)
    : document_(std::move(document)), owner_(owner), of_(of) {
  for (xmlNode* node = First(); node != nullptr; node = node->next) ++size_;
}

xmlNode* XmlNodeList::First() const {
  if (of_ == Of::Children) return owner_->children;
  // Only elements have a properties field to read; other owners count as having no attributes.
  if (owner_->type != XML_ELEMENT_NODE) return nullptr;
  // xmlAttr begins with the same fields as xmlNode, including next, type and name, so attributes
  // can be walked as nodes.
  return reinterpret_cast<xmlNode*>(owner_->properties);
}

// Expects index below size_, which the callers check. The cursor moves forward only: after
// position 5, position 7 takes two steps, while position 3 starts again from the first node and
// takes three.
xmlNode* XmlNodeList::NodeAt(std::size_t index) const {
  if (cursor_ == nullptr || index < cursor_index_) {
    cursor_ = First();
    cursor_index_ = 0;
  }
  while (cursor_index_ < index) {
    cursor_ = cursor_->next;
    ++cursor_index_;
  }
  return cursor_;
}

XmlNode XmlNodeList::At(std::size_t index) const {
  if (index >= size_) {
    throw XmlError("position " + std::to_string(index) + " is beyond the " + std::to_string(size_) +
                   (of_ == Of::Children ? " child nodes" : " attributes") + " of <" +
                   std::string(View(owner_->name)) + ">");
  }
  return XmlNode(document_, NodeAt(index));
}

XmlNode XmlNodeList::FindChild(std::string_view name) const {
  xmlNode* node = First();
  // Bounded by size_, so nodes that others appended after the list was made are not searched.
  for (std::size_t i = 0; i < size_; ++i, node = node->next) {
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
  if (of_ != Of::Children) throw XmlError("cannot add an element to a list of attributes");
  xml_internal::CheckWritableName(name);
  xmlNode* added = xmlNewDocNode(owner_->doc, nullptr, Chars(std::string(name)), nullptr);
  xmlAddChild(owner_, added);
  // Appending shifts no earlier position, so the cursor may stay, unlike in InsertAt.
  ++size_;
  return XmlNode(document_, added);
}

void XmlNodeList::InsertAt(std::size_t position, DetachedNode node) {
  if (of_ != Of::Children || position > size_) {
    throw XmlError("cannot insert a node at position " + std::to_string(position));
  }
  // Taken only after the check above, so that on a throw the node is still freed by its
  // DetachedNode.
  xmlNode* inserted = std::exchange(node.node_, nullptr);
  if (position < size_) {
    xmlAddPrevSibling(NodeAt(position), inserted);
  } else {
    xmlAddChild(owner_, inserted);
  }
  ++size_;
  // Positions from the insertion point on have moved up by one: after an insert at 0, the node
  // that was at 2 is at 3. Dropping the cursor makes the next lookup count afresh.
  cursor_ = nullptr;
}

}  // namespace tomil

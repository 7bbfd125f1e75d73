#pragma once

#include <cstddef>
#include <string_view>

#include "support/xml_node.h"

namespace tomil {

// A node not yet placed in its document (XmlDocument::MakeNode); freed unless inserted.
class DetachedNode {
 public:
  DetachedNode(XmlDocumentRef document, _xmlNode* node);
  DetachedNode(DetachedNode&& other) noexcept;
  DetachedNode& operator=(DetachedNode&&) = delete;
  ~DetachedNode();

 private:
  friend class XmlNodeList;
  XmlDocumentRef document_;
  _xmlNode* node_;
};

// The child nodes or the attributes of one node, in document order. The size is taken when the
// list is made; nodes that the conversion adds later go to the end of the owner, so positions below
// the size keep their nodes. Operations that add nodes add them to the owner too.
//
// The list walks the owner's own linked nodes instead of copying them, remembering where it was, so
// that reading positions in order costs one step each.
class XmlNodeList {
 public:
  enum class Of { Children, Attributes };
  XmlNodeList(XmlDocumentRef document, _xmlNode* owner, Of of);

  std::size_t Size() const { return size_; }

  // Zero-based; out of range fails with XmlError.
  XmlNode At(std::size_t index) const;

  // The first node whose full or unprefixed name is name (case-sensitive), or none.
  XmlNode FindChild(std::string_view name) const;

  // As FindChild, but when there is none an empty element of that name is appended to the owner
  // (and to this list) and returned.
  XmlNode Named(std::string_view name);

  // Inserts before the node at position; position Size() appends. Children lists only.
  void InsertAt(std::size_t position, DetachedNode node);

 private:
  _xmlNode* First() const;
  _xmlNode* NodeAt(std::size_t index) const;

  XmlDocumentRef document_;
  _xmlNode* owner_;
  Of of_;
  std::size_t size_ = 0;
  // The node at cursor_index_, or null before the first lookup.
  mutable std::size_t cursor_index_ = 0;
  mutable _xmlNode* cursor_ = nullptr;
};

}  // namespace tomil

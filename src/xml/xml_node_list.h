#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "xml/xml_node.h"

namespace tomil {

// The child nodes or the attributes of one node of a parsed source, in document order. The size
// is taken when the list is made; an element that FindOrAddChild adds goes to the end of the owner,
// so positions below the size keep their nodes.
//
// The list remembers where it was, so that reading positions in order costs one step each.
class XmlNodeList {
 public:
  enum class Of { Children, Attributes };
  XmlNodeList(XmlSource* source, SourceStore::Index owner, Of of);

  std::size_t Size() const { return size_; }

  // Zero-based; out of range fails with XmlError. Not const: it moves the list's cursor.
  XmlNode At(std::size_t index);

  // The first element (or attribute) whose full or unprefixed name is name (case-sensitive), or
  // none. Not const: it reads through At.
  XmlNode FindChild(std::string_view name);

  // As FindChild, but when there is none an empty element of that name is added at the end of the
  // owner (and of this list) and returned. Names that windows-1251 cannot hold are refused with
  // XmlError.
  XmlNode FindOrAddChild(std::string_view name);

 private:
  using Index = SourceStore::Index;
  bool OwnerIsAdded() const;
  std::uint32_t StoredCount() const;
  std::string OwnerLabel() const;

  XmlSource* source_;
  Index owner_;
  Of of_;
  std::size_t size_ = 0;
  // The stored child at cursor_position_, once a child was looked up.
  std::size_t cursor_position_ = 0;
  Index cursor_ = 0;
  bool has_cursor_ = false;
};

}  // namespace tomil

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "xml/source_store.h"
#include "xml/xml_source.h"
#include "xml/xml_value.h"

namespace tomil {

class XmlNodeList;

// A handle to one node of a parsed source (XmlDocument): a node of the store, one of its
// attributes, or a node added to it. Reading changes the source in one way only: the text of an
// element without child nodes reads as empty and leaves the element holding an empty text. A
// default-constructed handle refers to no node; every operation but IsNone and Kind fails on it
// with XmlError.
class XmlNode {
 public:
  using Index = SourceStore::Index;

  XmlNode() = default;
  XmlNode(XmlSource* source, Index node) : source_(source), node_(node) {}
  XmlNode(XmlSource* source, Index element, std::uint32_t attribute)
      : source_(source), node_(element), attribute_(attribute) {}

  bool IsNone() const { return source_ == nullptr; }
  NodeKind Kind() const;

  // The name without a namespace prefix; empty for text, CDATA and comments. A processing
  // instruction's base name is its target.
  std::string_view BaseName() const;
  // The name as written, with its prefix.
  std::string_view FullName() const;

  // Attribute: its value. Element: empty text when it has no child (it then holds an empty text
  // child), the value of its one text or CDATA child, otherwise XmlError. Text, CDATA, comment,
  // processing instruction: its content.
  std::string ReadText() const { return std::string(ViewText()); }
  // As ReadText, without a copy: the view lives as long as the store.
  std::string_view ViewText() const;
  // As ViewText, with a share of the store: a text that may go to another thread, which reads a
  // text that stays in the source from there itself.
  StoreText SharedText() const;

  // The attribute's value as text, or null when the element has no attribute of that name.
  XmlValue ReadAttribute(std::string_view name) const;

  XmlNodeList AttributeList() const;
  XmlNodeList ChildList() const;

  // Whether the node is an element that marks itself as a picture (SourceStore::MarksPicture):
  // a text leaf that does is a picture.
  bool MarksPicture() const;

  // The node whose child list holds this one (for an attribute, its element).
  XmlNode ParentElement() const;

  // Identity of the node, for lookups that remember nodes.
  std::uint64_t Identity() const { return (std::uint64_t{attribute_} << 32) | node_; }
  // The identity of the store's element at that index, as its handle would tell it.
  static std::uint64_t IdentityOf(Index element) { return XmlNode(nullptr, element).Identity(); }
  friend bool operator==(const XmlNode& a, const XmlNode& b) {
    return a.source_ == b.source_ && a.node_ == b.node_ && a.attribute_ == b.attribute_;
  }

 private:
  friend class XmlNodeList;
  static constexpr std::uint32_t kNoAttribute = 0xFFFFFFFF;

  const SourceStore& Store() const;
  bool IsAttribute() const { return attribute_ != kNoAttribute; }
  bool IsAdded() const;
  void Check() const;
  // An element's child nodes, without making a list of them.
  std::size_t ChildCount() const;
  XmlNode FirstChild() const;

  XmlSource* source_ = nullptr;
  Index node_ = 0;
  std::uint32_t attribute_ = kNoAttribute;
};

}  // namespace tomil

#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "support/xml_document_ref.h"
#include "support/xml_value.h"

struct _xmlDoc;
struct _xmlNode;

namespace tomil {

class XmlNodeList;

enum class NodeKind {
  None,
  Element,
  Attribute,
  Text,
  CData,
  Comment,
  ProcessingInstruction,
  Other
};

// A handle to one node of an XmlDocument. Handles share ownership of their document, so a node
// never outlives the document that holds it; they stay on the document's thread (XmlDocumentRef).
// A default-constructed handle refers to no node; every operation but IsNone and Kind fails on it
// with XmlError.
class XmlNode {
 public:
  XmlNode() = default;
  XmlNode(XmlDocumentRef document, _xmlNode* node);

  bool IsNone() const { return node_ == nullptr; }
  NodeKind Kind() const;

  // The name without a namespace prefix; empty for text, CDATA and comments. A processing
  // instruction's base name is its target.
  std::string_view BaseName() const;

  // Attribute: its value. Element: empty text when it has no child (it then gains an empty text
  // child), the value of its one text or CDATA child, otherwise XmlError. Text, CDATA, comment,
  // processing instruction: its content.
  std::string ReadText() const;

  // As ReadText, without a copy: the view lives as long as the node keeps its text.
  std::string_view ViewText() const;

  // An element without children or with one text or CDATA child takes the text as its one text
  // child; any other element fails with XmlError.
  void WriteText(std::string_view text);

  // The attribute's value as text, or null when the element has no attribute of that name.
  XmlValue ReadAttribute(std::string_view name) const;

  // Creates or replaces an attribute; a new one goes last. Names that windows-1251 cannot hold are
  // refused with XmlError.
  void WriteAttribute(std::string_view name, std::string_view value);
  void WriteAttribute(std::string_view name, std::int32_t value);

  XmlNodeList AttributeList() const;
  XmlNodeList ChildList() const;

  // The node whose child list holds this one (for an attribute, its element).
  XmlNode ParentElement() const;

  // Appends a new last child and returns it. Element names that windows-1251 cannot hold are
  // refused with XmlError.
  XmlNode AppendElement(std::string_view name);
  void AppendText(std::string_view text);
  void AppendComment(std::string_view text);
  void AppendProcessingInstruction(std::string_view target, std::string_view content);

  // Identity of the underlying node, for lookups that remember nodes.
  const void* Identity() const { return node_; }
  friend bool operator==(const XmlNode& a, const XmlNode& b) { return a.node_ == b.node_; }

 private:
  friend class XmlNodeList;
  friend class XmlDocument;
  friend class XmlStreamedSave;
  _xmlNode* Checked() const;

  XmlDocumentRef document_;
  _xmlNode* node_ = nullptr;
};

}  // namespace tomil

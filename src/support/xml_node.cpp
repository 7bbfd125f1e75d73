/*
 * Reads and changes single libxml2 nodes through handles. Operations on content first go through
 * Checked, which turns an empty handle into an XmlError, and then branch on the node's type, since
 * libxml2 keeps the text of an attribute or element in child nodes but that of other nodes in the
 * node itself. Names to be written pass CheckWritableName before a node is created or changed, so
 * a refused name leaves the document as it was. Handles made here carry the same document
 * reference on.
 */
#include "support/xml_node.h"

#include <libxml/tree.h>

#include "support/errors.h"
#include "support/windows1251.h"
#include "support/xml_internal.h"
#include "support/xml_node_list.h"

namespace tomil {

using xml_internal::Chars;
using xml_internal::IsCharacterData;
using xml_internal::View;

namespace xml_internal {

namespace {

constexpr bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool IsAsciiNameChar(char c) {
  return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
}

// Nearly every name the conversion writes is a plain ASCII word, an XML name by any rule and
// within the code page; checking those here spares libxml2's check, which is made for any name.
bool IsPlainAsciiName(std::string_view name) {
  // The first character is tested apart because digits, '-' and '.' may follow but not lead:
  // "item-2" passes here, while "2item" goes on to the full check and is refused there.
  if (name.empty() || !(IsAsciiLetter(name[0]) || name[0] == '_')) return false;
  for (char c : name) {
    if (!IsAsciiNameChar(c)) return false;
  }
  return true;
}

}  // namespace

// A name that is not plain ASCII can still pass: "a:b" fails the quick test for its colon, yet
// libxml2 accepts it and the code page holds it. The second argument of xmlValidateName, 0, allows
// no blanks around the name.
void CheckWritableName(std::string_view name) {
  if (IsPlainAsciiName(name)) return;
  // libxml2 writes whatever name it is given; an empty name or one with a blank would make the
  // saved document malformed.
  if (xmlValidateName(Chars(std::string(name)), 0) != 0) {
    throw XmlError("the name \"" + std::string(name) +
                   "\" cannot be written: it is not an XML name");
  }
  if (!FitsWindows1251(name)) {
    throw XmlError("the name \"" + std::string(name) +
                   "\" cannot be written in windows-1251: it holds a character that the code "
                   "page lacks");
  }
}

}  // namespace xml_internal

namespace {

std::string ElementLabel(const xmlNode* node) { return "<" + std::string(View(node->name)) + ">"; }

// The text of an attribute: its one text child in the common case, the joined children otherwise.
std::string AttributeValue(xmlNode* attribute) {
  xmlNode* child = attribute->children;
  if (child == nullptr) return {};
  if (child->next == nullptr && child->type == XML_TEXT_NODE)
    return std::string(View(child->content));
  // xmlNodeGetContent returns a new string that belongs to the caller, so it is copied and then
  // released with xmlFree.
  xmlChar* joined = xmlNodeGetContent(attribute);
  std::string value(View(joined));
  xmlFree(joined);
  return value;
}

}  // namespace

XmlNode::XmlNode(XmlDocumentRef document, _xmlNode* node)
    : document_(std::move(document)), node_(node) {}

_xmlNode* XmlNode::Checked() const {
  if (node_ == nullptr) throw XmlError("the node does not exist");
  return node_;
}

NodeKind XmlNode::Kind() const {
  if (node_ == nullptr) return NodeKind::None;
  switch (node_->type) {
    case XML_ELEMENT_NODE:
      return NodeKind::Element;
    case XML_ATTRIBUTE_NODE:
      return NodeKind::Attribute;
    case XML_TEXT_NODE:
      return NodeKind::Text;
    case XML_CDATA_SECTION_NODE:
      return NodeKind::CData;
    case XML_COMMENT_NODE:
      return NodeKind::Comment;
    case XML_PI_NODE:
      return NodeKind::ProcessingInstruction;
    // The document itself lands here; ParentElement of a top-level node leads to it.
    default:
      return NodeKind::Other;
  }
}

std::string_view XmlNode::BaseName() const {
  xmlNode* node = Checked();
  switch (node->type) {
    case XML_ELEMENT_NODE:
    case XML_ATTRIBUTE_NODE:
    case XML_PI_NODE:
      // libxml2 keeps the prefix in the node's namespace, so name is already without it.
      return View(node->name);
    // libxml2 gives text and comment nodes fixed names of its own, which must not pass for names
    // from the document.
    default:
      return {};
  }
}

// Only attributes part from ViewText: their value may have to be joined from several children,
// which gives a new string that no view could keep alive.
std::string XmlNode::ReadText() const {
  xmlNode* node = Checked();
  if (node->type == XML_ATTRIBUTE_NODE) return AttributeValue(node);
  return std::string(ViewText());
}

// A view needs one buffer to point into, so an attribute with several children throws here
// although ReadText can join them. In an element, one text or CDATA child is viewed directly,
// while mixed content such as a text followed by an element throws.
std::string_view XmlNode::ViewText() const {
  xmlNode* node = Checked();
  if (node->type == XML_ATTRIBUTE_NODE) {
    xmlNode* child = node->children;
    if (child == nullptr) return {};
    if (child->next == nullptr && child->type == XML_TEXT_NODE) return View(child->content);
    throw XmlError("the attribute " + std::string(View(node->name)) + " holds more than text");
  }
  if (node->type != XML_ELEMENT_NODE) return View(node->content);
  if (node->children == nullptr) {
    // Reading an empty element leaves it holding an empty text, as the documents always have.
    xmlAddChild(node, xmlNewDocText(node->doc, Chars("")));
    return {};
  }
  if (node->children->next == nullptr && IsCharacterData(node->children)) {
    return View(node->children->content);
  }
  throw XmlError("the element " + ElementLabel(node) + " does not hold a single text");
}

// The length is passed along because a view need not end in a zero byte.
void XmlNode::WriteText(std::string_view text) {
  xmlNode* node = Checked();
  xmlNode* child = node->children;
  if (node->type == XML_ELEMENT_NODE && child == nullptr) {
    xmlAddChild(node, xmlNewDocTextLen(node->doc, reinterpret_cast<const xmlChar*>(text.data()),
                                       static_cast<int>(text.size())));
  } else if (node->type == XML_ELEMENT_NODE && child->next == nullptr && IsCharacterData(child)) {
    // The content is set on the child, not on the element, where libxml2 would parse it for entity
    // references. A CDATA child stays CDATA, and views of its former text are no longer valid.
    xmlNodeSetContentLen(child, reinterpret_cast<const xmlChar*>(text.data()),
                         static_cast<int>(text.size()));
  } else {
    throw XmlError("the element " + ElementLabel(node) + " cannot take a text");
  }
}

XmlValue XmlNode::ReadAttribute(std::string_view name) const {
  xmlNode* node = Checked();
  if (node->type != XML_ELEMENT_NODE) return {};
  for (xmlAttr* attribute = node->properties; attribute != nullptr; attribute = attribute->next) {
    // Prefixes play no part in the comparison, so of two attributes that differ only in prefix the
    // first is returned. An attribute with an empty value gives an empty text, not null.
    if (View(attribute->name) == name) {
      return XmlValue::Text(AttributeValue(reinterpret_cast<xmlNode*>(attribute)));
    }
  }
  return {};
}

void XmlNode::WriteAttribute(std::string_view name, std::string_view value) {
  xmlNode* node = Checked();
  xml_internal::CheckWritableName(name);
  // xmlSetProp takes zero-terminated strings, which a view does not promise, hence the copies.
  const std::string owned_name(name);
  const std::string owned_value(value);
  if (xmlSetProp(node, Chars(owned_name), Chars(owned_value)) == nullptr) {
    throw XmlError("cannot write the attribute " + owned_name + " on " + ElementLabel(node));
  }
}

void XmlNode::WriteAttribute(std::string_view name, std::int32_t value) {
  WriteAttribute(name, std::to_string(value));
}

XmlNodeList XmlNode::AttributeList() const {
  return XmlNodeList(document_, Checked(), XmlNodeList::Of::Attributes);
}

XmlNodeList XmlNode::ChildList() const {
  return XmlNodeList(document_, Checked(), XmlNodeList::Of::Children);
}

// For a top-level node this is the document, whose Kind is Other; a node without a parent gives a
// handle that is none.
XmlNode XmlNode::ParentElement() const { return XmlNode(document_, Checked()->parent); }

XmlNode XmlNode::AppendElement(std::string_view name) {
  xmlNode* node = Checked();
  xml_internal::CheckWritableName(name);
  const std::string owned_name(name);
  // Given no namespace, xmlNewChild lets the new element inherit that of its parent, unlike
  // xmlNewDocNode, which leaves it without one.
  return XmlNode(document_, xmlNewChild(node, nullptr, Chars(owned_name), nullptr));
}

void XmlNode::AppendText(std::string_view text) {
  xmlNode* node = Checked();
  // When the texts merge, xmlAddChild frees child, so it must not be used after the call.
  xmlNode* child = xmlNewDocTextLen(node->doc, reinterpret_cast<const xmlChar*>(text.data()),
                                    static_cast<int>(text.size()));
  // After another text the two merge into one, which is written the same way.
  xmlAddChild(node, child);
}

void XmlNode::AppendComment(std::string_view text) {
  xmlNode* node = Checked();
  // The temporary string lives until the end of the whole statement, long enough for libxml2 to
  // copy from it.
  xmlAddChild(node, xmlNewDocComment(node->doc, Chars(std::string(text))));
}

void XmlNode::AppendProcessingInstruction(std::string_view target, std::string_view content) {
  xmlNode* node = Checked();
  xml_internal::CheckWritableName(target);
  xmlAddChild(node,
              xmlNewDocPI(node->doc, Chars(std::string(target)), Chars(std::string(content))));
}

}  // namespace tomil

/*
 * Opens or creates a libxml2 document, adds to it at the top level and turns it back into bytes.
 * OpenFile, StartEmpty or CreateDocument has to come first, because the operations on content go
 * through Checked, which throws while no document is held. Node handles and lists given out share
 * ownership of the document, so replacing or closing it here does not take it from them.
 */
#include "support/xml_document.h"

#include <libxml/parser.h>

#include "support/atomic_file.h"
#include "support/errors.h"
#include "support/xml_internal.h"
#include "support/xml_parse.h"
#include "support/xml_writer.h"

namespace tomil {

using xml_internal::Chars;

namespace {

// Documents built here share one dictionary of names: every person document uses the same few
// dozen element and attribute names, which are then stored once instead of copied into every node
// of every document and freed again.
xmlDoc* NewDocumentWithSharedNames(const std::string& version) {
  // This static keeps a reference of its own, so the dictionary outlives each document that is
  // freed. xmlDictReference returns 0 on success, and only then may the document point at the
  // dictionary, since xmlFreeDoc gives one reference back.
  static xmlDict* const names = xmlDictCreate();
  xmlDoc* document = xmlNewDoc(Chars(version));
  if (document != nullptr && names != nullptr && xmlDictReference(names) == 0)
    document->dict = names;
  return document;
}

}  // namespace

_xmlDoc* XmlDocument::Checked() const {
  if (document_ == nullptr) throw XmlError("the document is not open");
  return document_.get();
}

// The file is parsed before the assignment, so when ParseFile throws, the document held until then
// stays in place.
void XmlDocument::OpenFile(const std::string& path, const ReadProgress& progress) {
  document_ = XmlDocumentRef(xml_internal::ParseFile(path, progress));
}

void XmlDocument::StartEmpty() { document_ = XmlDocumentRef(NewDocumentWithSharedNames("1.0")); }

void XmlDocument::CreateDocument(std::string_view version) {
  document_ = XmlDocumentRef(NewDocumentWithSharedNames(std::string(version)));
}

void XmlDocument::DeclareEncoding(std::string_view encoding) {
  xmlDoc* document = Checked();
  // The document owns this string and releases it with xmlFree, so the old one is freed here and
  // the new one is a copy from libxml2's allocator.
  if (document->encoding != nullptr) xmlFree(const_cast<xmlChar*>(document->encoding));
  document->encoding = xmlStrdup(Chars(std::string(encoding)));
}

XmlNodeList XmlDocument::TopNodes() const {
  // The cast works because xmlDoc and xmlNode begin with the same fields, the child links among
  // them.
  return XmlNodeList(document_, reinterpret_cast<xmlNode*>(Checked()), XmlNodeList::Of::Children);
}

XmlNode XmlDocument::AddTopElement(std::string_view name) {
  xmlDoc* document = Checked();
  // Checked before the node is made, so that a refused name leaves nothing allocated.
  xml_internal::CheckWritableName(name);
  xmlNode* element = xmlNewDocNode(document, nullptr, Chars(std::string(name)), nullptr);
  xmlAddChild(reinterpret_cast<xmlNode*>(document), element);
  return XmlNode(document_, element);
}

DetachedNode XmlDocument::MakeNode(MakeKind kind, std::string_view text) {
  xmlDoc* document = Checked();
  const std::string owned(text);
  // A comment's text is not a name, so it skips the name check below.
  if (kind == MakeKind::Comment)
    return DetachedNode(document_, xmlNewDocComment(document, Chars(owned)));
  xml_internal::CheckWritableName(text);
  return DetachedNode(document_, xmlNewDocNode(document, nullptr, Chars(owned), nullptr));
}

std::string XmlDocument::SaveToMemory() const {
  xmlDoc* document = Checked();
  std::string bytes;
  // When the windows-1251 writer returns false, whatever it put in bytes is dropped and libxml2
  // serialises the document from the start.
  if (xml_internal::WriteWindows1251Document(document, bytes)) return bytes;
  return xml_internal::SaveWithLibxml2(document);
}

void XmlDocument::SaveAs(const std::string& path) const {
  // The bytes are complete before the file is touched, so a failure to serialise leaves the target
  // as it was.
  WriteFileAtomically(path, SaveToMemory());
}

}  // namespace tomil

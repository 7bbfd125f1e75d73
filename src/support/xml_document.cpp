#include "support/xml_document.h"

#include <libxml/parser.h>
#include <libxml/xmlsave.h>

#include <exception>

#include "support/atomic_file.h"
#include "support/errors.h"
#include "support/xml_encoding.h"
#include "support/xml_internal.h"
#include "support/xml_parse.h"

namespace tomil {

using xml_internal::Chars;

namespace {

// Documents built here share one dictionary of names: every person document uses the same few
// dozen element and attribute names, which are then stored once instead of copied into every node
// of every document and freed again.
xmlDoc* NewDocumentWithSharedNames(const std::string& version) {
  static xmlDict* const names = xmlDictCreate();
  xmlDoc* document = xmlNewDoc(Chars(version));
  if (document != nullptr && names != nullptr && xmlDictReference(names) == 0)
    document->dict = names;
  return document;
}

std::shared_ptr<_xmlDoc> Own(xmlDoc* document) {
  return std::shared_ptr<_xmlDoc>(document, xmlFreeDoc);
}

// libxml2 hands the serialised bytes to these callbacks; the file behind them is atomic.
struct SaveTarget {
  AtomicFile file;
  std::exception_ptr failure;
};

int WriteToTarget(void* context, const char* buffer, int length) {
  auto* target = static_cast<SaveTarget*>(context);
  try {
    target->file.Write(std::string_view(buffer, static_cast<std::size_t>(length)));
    return length;
  } catch (...) {
    target->failure = std::current_exception();
    return -1;
  }
}

int CloseTarget(void*) { return 0; }

}  // namespace

_xmlDoc* XmlDocument::Checked() const {
  if (document_ == nullptr) throw XmlError("the document is not open");
  return document_.get();
}

void XmlDocument::OpenFile(const std::string& path) {
  document_ = Own(xml_internal::ParseFile(path));
}

void XmlDocument::StartEmpty() { document_ = Own(NewDocumentWithSharedNames("1.0")); }

void XmlDocument::CreateDocument(std::string_view version) {
  document_ = Own(NewDocumentWithSharedNames(std::string(version)));
}

void XmlDocument::DeclareEncoding(std::string_view encoding) {
  xmlDoc* document = Checked();
  if (document->encoding != nullptr) xmlFree(const_cast<xmlChar*>(document->encoding));
  document->encoding = xmlStrdup(Chars(std::string(encoding)));
}

XmlNodeList XmlDocument::TopNodes() const {
  return XmlNodeList(document_, reinterpret_cast<xmlNode*>(Checked()), XmlNodeList::Of::Children);
}

XmlNode XmlDocument::AddTopElement(std::string_view name) {
  xmlDoc* document = Checked();
  xml_internal::CheckWritableName(name);
  xmlNode* element = xmlNewDocNode(document, nullptr, Chars(std::string(name)), nullptr);
  xmlAddChild(reinterpret_cast<xmlNode*>(document), element);
  return XmlNode(document_, element);
}

DetachedNode XmlDocument::MakeNode(MakeKind kind, std::string_view text) {
  xmlDoc* document = Checked();
  const std::string owned(text);
  if (kind == MakeKind::Comment)
    return DetachedNode(document_, xmlNewDocComment(document, Chars(owned)));
  xml_internal::CheckWritableName(text);
  return DetachedNode(document_, xmlNewDocNode(document, nullptr, Chars(owned), nullptr));
}

void XmlDocument::SaveAs(const std::string& path) const {
  xmlDoc* document = Checked();
  xml_internal::UseWindows1251Table();
  const char* encoding =
      document->encoding != nullptr ? reinterpret_cast<const char*>(document->encoding) : "UTF-8";
  SaveTarget target{AtomicFile(path), nullptr};
  xmlSaveCtxt* save = xmlSaveToIO(WriteToTarget, CloseTarget, &target, encoding, XML_SAVE_AS_XML);
  if (save == nullptr) throw XmlError("cannot write " + path + ": no converter for " + encoding);
  long written = xmlSaveDoc(save, document);
  int closed = xmlSaveClose(save);
  if (target.failure) std::rethrow_exception(target.failure);
  if (written < 0 || closed < 0) throw XmlError("cannot write " + path + " as XML in " + encoding);
  target.file.Commit();
}

}  // namespace tomil

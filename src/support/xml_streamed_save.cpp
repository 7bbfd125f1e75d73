#include "support/xml_streamed_save.h"

#include <libxml/xmlsave.h>

#include "support/errors.h"
#include "support/xml_encoding.h"
#include "support/xml_internal.h"
#include "support/xml_writer.h"

namespace tomil {
namespace {

constexpr std::string_view kSplitMark = "tomilconv-stream-split";

const char* EncodingOf(const xmlDoc* document) {
  return document->encoding != nullptr ? reinterpret_cast<const char*>(document->encoding)
                                       : "UTF-8";
}

}  // namespace

// The part before the growing element's children and the part after them come from one
// serialisation of the document with a mark where the children go, so they are exactly what
// SaveAs writes there.
XmlStreamedSave::XmlStreamedSave(XmlDocument& document, XmlNode growing)
    : document_(document), growing_(std::move(growing)) {
  xml_internal::UseWindows1251Table();
  xmlNode* element = growing_.Checked();
  if (element->children != nullptr) throw XmlError("a streamed element must start empty");
  xmlNode* mark = xmlNewDocComment(element->doc, xml_internal::Chars(std::string(kSplitMark)));
  xmlAddChild(element, mark);
  std::string whole = document_.SaveToMemory();
  xmlUnlinkNode(mark);
  xmlFreeNode(mark);
  const std::string written_mark = "<!--" + std::string(kSplitMark) + "-->";
  std::size_t at = whole.find(written_mark);
  if (at == std::string::npos) throw XmlError("cannot split the document for streaming");
  prefix_ = whole.substr(0, at);
  suffix_ = whole.substr(at + written_mark.size());
}

XmlStreamedSave::~XmlStreamedSave() {
  if (output_ != nullptr) xmlOutputBufferClose(output_);
}

int XmlStreamedSave::Collect(void* context, const char* data, int length) {
  static_cast<XmlStreamedSave*>(context)->collected_.append(data, static_cast<std::size_t>(length));
  return length;
}

std::string XmlStreamedSave::FlushChildren() {
  xmlNode* element = growing_.Checked();
  if (element->children == nullptr) return {};
  collected_.clear();
  if (!started_) collected_ = prefix_;
  started_ = true;
  while (xmlNode* child = element->children) {
    if (!xml_internal::WriteWindows1251Node(child, collected_)) DumpWithLibxml2(child);
    xmlUnlinkNode(child);
    xmlFreeNode(child);
  }
  return std::move(collected_);
}

// libxml2 writes what our own writer does not know; its output buffer hands the bytes to Collect,
// so they must be flushed before anything else is appended.
void XmlStreamedSave::DumpWithLibxml2(_xmlNode* node) {
  // Made when first needed: most documents never need it, and a person document is one of many.
  if (output_ == nullptr) {
    const char* encoding = EncodingOf(node->doc);
    output_ = xmlOutputBufferCreateIO(Collect, nullptr, this, xmlFindCharEncodingHandler(encoding));
    if (output_ == nullptr) throw XmlError(std::string("no converter for ") + encoding);
  }
  xmlNodeDumpOutput(output_, node->doc, node, 0, 0, EncodingOf(node->doc));
  xmlOutputBufferFlush(output_);
  if (output_->error != 0) throw XmlError("cannot serialise the document's content");
}

std::string XmlStreamedSave::Finish() {
  std::string rest = FlushChildren();
  if (!started_) return document_.SaveToMemory();  // the element stays empty, as SaveAs writes it
  return rest + suffix_;
}

}  // namespace tomil

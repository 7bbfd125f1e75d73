#include "support/xml_streamed_save.h"

#include <libxml/xmlsave.h>

#include <exception>

#include "support/atomic_file.h"
#include "support/errors.h"
#include "support/xml_encoding.h"
#include "support/xml_internal.h"

namespace tomil {
namespace {

constexpr std::string_view kSplitMark = "tomilconv-stream-split";

const char* EncodingOf(const xmlDoc* document) {
  return document->encoding != nullptr ? reinterpret_cast<const char*>(document->encoding)
                                       : "UTF-8";
}

// The whole document as SaveAs writes it, in memory.
std::string Serialize(xmlDoc* document) {
  std::unique_ptr<xmlBuffer, void (*)(xmlBuffer*)> buffer(xmlBufferCreate(), xmlBufferFree);
  xmlSaveCtxt* save = xmlSaveToBuffer(buffer.get(), EncodingOf(document), XML_SAVE_AS_XML);
  if (save == nullptr) throw XmlError("no converter for " + std::string(EncodingOf(document)));
  xmlSaveDoc(save, document);
  xmlSaveClose(save);
  return std::string(reinterpret_cast<const char*>(xmlBufferContent(buffer.get())),
                     static_cast<std::size_t>(xmlBufferLength(buffer.get())));
}

}  // namespace

// The open file and libxml2's encoding output buffer in front of it.
struct XmlStreamedSave::Output {
  explicit Output(std::string path) : file(std::move(path)) {}
  ~Output() {
    if (buffer != nullptr) xmlOutputBufferClose(buffer);
  }
  void ThrowIfFailed() const {
    if (failure) std::rethrow_exception(failure);
    if (buffer != nullptr && buffer->error != 0) {
      throw XmlError("cannot write " + file.Target() + " as XML");
    }
  }

  static int Write(void* context, const char* data, int length) {
    auto* output = static_cast<Output*>(context);
    try {
      output->file.Write(std::string_view(data, static_cast<std::size_t>(length)));
      return length;
    } catch (...) {
      output->failure = std::current_exception();
      return -1;
    }
  }
  static int Close(void*) { return 0; }

  AtomicFile file;
  std::exception_ptr failure;
  xmlOutputBuffer* buffer = nullptr;
};

// The part before the growing element's children and the part after them come from one
// serialisation of the document with a mark where the children go, so they are exactly what
// SaveAs writes there.
XmlStreamedSave::XmlStreamedSave(XmlDocument& document, XmlNode growing, std::string path)
    : document_(document), growing_(std::move(growing)), path_(std::move(path)) {
  xml_internal::UseWindows1251Table();
  xmlNode* element = growing_.Checked();
  if (element->children != nullptr) throw XmlError("a streamed element must start empty");
  xmlNode* mark = xmlNewDocComment(element->doc, xml_internal::Chars(std::string(kSplitMark)));
  xmlAddChild(element, mark);
  std::string whole = Serialize(element->doc);
  xmlUnlinkNode(mark);
  xmlFreeNode(mark);
  const std::string written_mark = "<!--" + std::string(kSplitMark) + "-->";
  std::size_t at = whole.find(written_mark);
  if (at == std::string::npos) throw XmlError("cannot stream " + path_);
  prefix_ = whole.substr(0, at);
  suffix_ = whole.substr(at + written_mark.size());
}

XmlStreamedSave::~XmlStreamedSave() = default;

void XmlStreamedSave::Begin() {
  output_ = std::make_unique<Output>(path_);
  output_->file.Write(prefix_);
  const char* encoding = EncodingOf(growing_.Checked()->doc);
  output_->buffer = xmlOutputBufferCreateIO(Output::Write, Output::Close, output_.get(),
                                            xmlFindCharEncodingHandler(encoding));
  if (output_->buffer == nullptr) throw XmlError("cannot write " + path_ + " in " + encoding);
}

void XmlStreamedSave::FlushChildren() {
  xmlNode* element = growing_.Checked();
  if (element->children == nullptr) return;
  if (!output_) Begin();
  const char* encoding = EncodingOf(element->doc);
  while (xmlNode* child = element->children) {
    xmlNodeDumpOutput(output_->buffer, element->doc, child, 0, 0, encoding);
    xmlUnlinkNode(child);
    xmlFreeNode(child);
  }
  xmlOutputBufferFlush(output_->buffer);
  output_->ThrowIfFailed();
}

void XmlStreamedSave::Finish() {
  FlushChildren();
  if (!output_) {
    // Nothing was ever flushed: the element stays empty, and SaveAs writes it as such.
    document_.SaveAs(path_);
    return;
  }
  xmlOutputBufferFlush(output_->buffer);
  output_->ThrowIfFailed();
  output_->file.Write(suffix_);
  output_->file.Commit();
}

}  // namespace tomil

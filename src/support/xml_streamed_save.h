#pragma once

#include <string>

#include "support/xml_document.h"
#include "support/xml_node.h"

struct _xmlNode;
struct _xmlOutputBuffer;

namespace tomil {

// Serialises a document whose content grows under one element without holding all of it: the
// element's children are turned into bytes (and dropped from the document) as they are flushed.
// Put together, the bytes that FlushChildren and Finish return are byte for byte what SaveAs would
// write for the whole document; where they go is the caller's business.
class XmlStreamedSave {
 public:
  // The growing element must be empty.
  XmlStreamedSave(XmlDocument& document, XmlNode growing);
  ~XmlStreamedSave();
  XmlStreamedSave(const XmlStreamedSave&) = delete;
  XmlStreamedSave& operator=(const XmlStreamedSave&) = delete;

  // The bytes of the growing element's children (the part of the document before them first, on
  // the first call that has any), which are removed from the document: handles to them must not
  // be used afterwards. Empty while nothing has been added.
  std::string FlushChildren();

  // The bytes that complete the document; the whole document if no child was ever flushed.
  std::string Finish();

 private:
  static int Collect(void* context, const char* data, int length);
  void DumpWithLibxml2(_xmlNode* node);

  XmlDocument& document_;
  XmlNode growing_;
  std::string prefix_;
  std::string suffix_;
  bool started_ = false;
  std::string collected_;
  _xmlOutputBuffer* output_ = nullptr;
};

}  // namespace tomil

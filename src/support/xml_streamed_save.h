#pragma once

#include <memory>
#include <string>

#include "support/xml_document.h"
#include "support/xml_node.h"

namespace tomil {

// Saves a document whose content grows under one element without holding all of it in memory:
// the children of that element are written away (and dropped from the document) as they are
// flushed. The file ends byte for byte as SaveAs would have written the whole document, and, as
// with SaveAs, it appears under its name only when Finish succeeds; until then an earlier file of
// that name stays intact. Nothing is created before the first flush that has children to write.
class XmlStreamedSave {
 public:
  XmlStreamedSave(XmlDocument& document, XmlNode growing, std::string path);
  ~XmlStreamedSave();
  XmlStreamedSave(const XmlStreamedSave&) = delete;
  XmlStreamedSave& operator=(const XmlStreamedSave&) = delete;

  // Writes the growing element's children and removes them from the document. Handles to them
  // must not be used afterwards.
  void FlushChildren();

  // Writes the rest of the document and puts the file in place.
  void Finish();

 private:
  struct Output;
  void Begin();

  XmlDocument& document_;
  XmlNode growing_;
  std::string path_;
  std::string prefix_;
  std::string suffix_;
  std::unique_ptr<Output> output_;
};

}  // namespace tomil

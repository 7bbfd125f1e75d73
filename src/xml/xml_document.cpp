/*
 * Parses a file into a store paired with an empty set of additions, and gives access to both;
 * reading nodes or the store before a successful open throws XmlError.
 */
#include "xml/xml_document.h"

#include "base/errors.h"
#include "base/translation.h"
#include "xml/internal/xml_parse.h"

namespace tomil {

void XmlDocument::OpenFile(const std::string& path, const ReadProgress& progress,
                           const ElementEnded& element_ended, const std::atomic<bool>* stop,
                           Env& env) {
  auto source = std::make_unique<XmlSource>();
  source->store = xml_internal::ParseFile(path, progress, element_ended, stop, env);
  source->additions = std::make_unique<SourceAdditions>();
  // Replaced only now, so a parse that throws leaves the earlier document open; on success that
  // one is destroyed and its handles dangle.
  source_ = std::move(source);
}

XmlNodeList XmlDocument::TopNodes() const {
  if (source_ == nullptr) throw XmlError(Translate("the document is not open"));
  return XmlNodeList(source_.get(), SourceStore::kDocument, XmlNodeList::Of::Children);
}

std::size_t XmlDocument::AddedCount() const {
  // With nothing open this is 0, not an error as in TopNodes and Store.
  return source_ == nullptr ? 0 : source_->additions->nodes.size();
}

std::shared_ptr<const SourceStore> XmlDocument::Store() const {
  if (source_ == nullptr) throw XmlError(Translate("the document is not open"));
  return source_->store;
}

}  // namespace tomil

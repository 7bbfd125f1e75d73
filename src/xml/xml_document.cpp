#include "xml/xml_document.h"

#include "base/errors.h"
#include "xml/internal/xml_parse.h"

namespace tomil {

SourceStore::Index SourceAdditions::Add(SourceStore::Index store_nodes, Node node) {
  const SourceStore::Index added = store_nodes + static_cast<SourceStore::Index>(nodes.size());
  children[node.parent].push_back(added);
  nodes.push_back(std::move(node));
  return added;
}

void XmlDocument::OpenFile(const std::string& path, const ReadProgress& progress,
                           const ElementEnded& element_ended, const std::atomic<bool>* stop) {
  auto source = std::make_unique<XmlSource>();
  source->store = xml_internal::ParseFile(path, progress, element_ended, stop);
  source->additions = std::make_unique<SourceAdditions>();
  source_ = std::move(source);
}

XmlNodeList XmlDocument::TopNodes() const {
  if (source_ == nullptr) throw XmlError("the document is not open");
  return XmlNodeList(source_.get(), SourceStore::kDocument, XmlNodeList::Of::Children);
}

std::size_t XmlDocument::AddedCount() const {
  return source_ == nullptr ? 0 : source_->additions->nodes.size();
}

std::shared_ptr<const SourceStore> XmlDocument::Store() const {
  if (source_ == nullptr) throw XmlError("the document is not open");
  return source_->store;
}

}  // namespace tomil

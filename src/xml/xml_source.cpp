#include "xml/xml_source.h"

#include <utility>

namespace tomil {

SourceStore::Index SourceAdditions::Add(SourceStore::Index store_nodes, Node node) {
  const SourceStore::Index added = store_nodes + static_cast<SourceStore::Index>(nodes.size());
  children[node.parent].push_back(added);
  nodes.push_back(std::move(node));
  return added;
}

}  // namespace tomil

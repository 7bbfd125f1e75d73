#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "xml/source_store.h"

namespace tomil {

// The nodes a conversion adds to a source it reads, kept beside the store, which never changes:
// the elements that XmlNodeList::FindOrAddChild adds, and the empty text that reading the text of
// an element without child nodes leaves in it (XmlNode::ReadText). An added node is numbered after
// the store's own nodes.
struct SourceAdditions {
  struct Node {
    NodeKind kind;     // Element, or Text (always empty)
    std::string name;  // an element's
    SourceStore::Index parent;
  };
  // Adds node as the last child of its parent; returns its number, given the store's End. Fails
  // with XmlError when no number is left.
  SourceStore::Index Add(SourceStore::Index store_end, Node node);

  std::vector<Node> nodes;
  std::unordered_map<SourceStore::Index, std::vector<SourceStore::Index>> children;
};

// What the handles into one parsed source share: the store and the elements added to it.
struct XmlSource {
  std::shared_ptr<const SourceStore> store;
  std::unique_ptr<SourceAdditions> additions;
};

}  // namespace tomil

#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "xml/source_store.h"
#include "xml/xml_node.h"
#include "xml/xml_node_list.h"

namespace tomil {

// Elements nested deeper than this are refused when a source is parsed.
inline constexpr int kMaxNestingDepth = 1000;

// An element with more attributes and namespace declarations than this is refused when a source is
// parsed: a hostile source could otherwise make every attribute lookup a long search.
inline constexpr int kMaxAttributes = 1000;

// Told, while a file is parsed, how many of its bytes were read so far and how many it holds
// (0 when its size cannot be told).
using ReadProgress = std::function<void(std::uint64_t read, std::uint64_t total)>;

// The nodes a conversion adds to a source it reads, kept beside the store, which never changes:
// the elements that XmlNodeList::Named adds, and the empty text that reading the text of an element
// without child nodes leaves in it (XmlNode::ReadText). An added node is numbered after the store's
// own nodes.
struct SourceAdditions {
  struct Node {
    NodeKind kind;     // Element, or Text (always empty)
    std::string name;  // an element's
    SourceStore::Index parent;
  };
  // Adds node as the last child of its parent; returns its number, given how many nodes the store
  // holds.
  SourceStore::Index Add(SourceStore::Index store_nodes, Node node);

  std::vector<Node> nodes;
  std::unordered_map<SourceStore::Index, std::vector<SourceStore::Index>> children;
};

// One parsed source, read through XmlNode handles. Parsing refuses a DOCTYPE, loads nothing from
// outside the file, and keeps no text node that holds only white space. A handle must not outlive
// the document it came from; the store itself may (Store), and any thread may read it.
class XmlDocument {
 public:
  XmlDocument() = default;

  bool IsOpen() const { return source_ != nullptr; }

  // Parses the file whole, telling progress (when given) as it reads and element_ended (when given)
  // of every element as it ends. Fails with XmlError naming the file, the line and the reason, and
  // with Interrupted as soon as stop (when given) is set while the file is read. A source that is
  // no regular file (a FIFO, a device) is refused at once, without waiting for anything.
  void OpenFile(const std::string& path, const ReadProgress& progress = {},
                const ElementEnded& element_ended = {}, const std::atomic<bool>* stop = nullptr);

  // The top-level nodes: the top element and any comments and processing instructions around it.
  XmlNodeList TopNodes() const;

  // The parsed source, shared with whoever still reads it.
  std::shared_ptr<const SourceStore> Store() const;
  // How many nodes the conversion has added to the source so far (SourceAdditions).
  std::size_t AddedCount() const;

  // Drops the document; the object is as new.
  void Close() { source_.reset(); }

 private:
  std::unique_ptr<XmlSource> source_;
};

}  // namespace tomil

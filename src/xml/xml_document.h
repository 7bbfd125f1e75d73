#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>

#include "platform/env.h"
#include "xml/source_store.h"
#include "xml/xml_node.h"
#include "xml/xml_node_list.h"
#include "xml/xml_parsing.h"
#include "xml/xml_source.h"

namespace tomil {

// One parsed source, read through XmlNode handles. Parsing refuses a DOCTYPE, loads nothing from
// outside the file, and keeps no text node that holds only white space. A handle must not outlive
// the document it came from; the store itself may (Store), and any thread may read it.
class XmlDocument {
 public:
  XmlDocument() = default;

  // Parses the file whole, telling progress (when given) as it reads and element_ended (when given)
  // of every element as it ends. Fails with XmlError naming the file, the line and the reason, and
  // with Interrupted as soon as stop (when given) is set while the file is read. A source that is
  // no regular file (a FIFO, a device) is refused at once, without waiting for anything. The file
  // is read through env, as long as anything reads the store.
  void OpenFile(const std::string& path, const ReadProgress& progress = {},
                const ElementEnded& element_ended = {}, const std::atomic<bool>* stop = nullptr,
                Env& env = Env::Default());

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

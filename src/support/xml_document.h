#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "support/xml_node.h"
#include "support/xml_node_list.h"

namespace tomil {

// Elements nested deeper than this are refused when a source is parsed.
inline constexpr int kMaxNestingDepth = 1000;

// An element with more attributes and namespace declarations than this is refused when a source is
// parsed: libxml2 links an element's attributes into a list one at a time, and every attribute
// written looks for one of the same name, so the work grows with the square of the count.
inline constexpr int kMaxAttributes = 1000;

// One XML document. Parsing refuses a DOCTYPE, loads nothing from outside the file, and keeps no
// text node that holds only white space. Saving writes the declared encoding with character
// references for what it cannot hold, and replaces the target file atomically.
// Told, while a file is parsed, how many of its bytes were read so far and how many it holds
// (0 when its size cannot be told).
using ReadProgress = std::function<void(std::uint64_t read, std::uint64_t total)>;

class XmlDocument {
 public:
  enum class MakeKind { Comment, Element };

  XmlDocument() = default;

  bool IsOpen() const { return document_ != nullptr; }

  // Parses the file whole, telling progress (when given) as it reads. Fails with XmlError naming
  // the file, the line and the reason.
  void OpenFile(const std::string& path, const ReadProgress& progress = {});

  // An open document without nodes.
  void StartEmpty();

  // A new document whose declaration names the version.
  void CreateDocument(std::string_view version);

  // Sets the encoding that the declaration names and that SaveAs writes.
  void DeclareEncoding(std::string_view encoding);

  // The top-level nodes (the declaration is not a node of its own).
  XmlNodeList TopNodes() const;

  // Appends a top-level element and returns it.
  XmlNode AddTopElement(std::string_view name);

  // A comment holding text, or an element named text, not yet placed in the document.
  DetachedNode MakeNode(MakeKind kind, std::string_view text);

  // Writes the document to path in its declared encoding, replacing any file there atomically.
  // Fails with FileError or XmlError naming the path.
  void SaveAs(const std::string& path) const;

  // The bytes that SaveAs writes, in memory.
  std::string SaveToMemory() const;

  // Drops the document; the object is as new.
  void Close() { document_.reset(); }

 private:
  _xmlDoc* Checked() const;
  XmlDocumentRef document_;
};

}  // namespace tomil

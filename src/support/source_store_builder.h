#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "support/source_store.h"

namespace tomil {

// Builds a SourceStore from what a parser reports, in document order. A run of character data
// between two other nodes is one text node; one that is XML white space as a whole (blanks, tabs,
// line ends) is dropped, however the parser cut it into pieces. Every CDATA section, comment and
// processing instruction is a node of its own. Fails with XmlError when the source has more nodes
// than a store can number.
class SourceStoreBuilder {
 public:
  explicit SourceStoreBuilder(ElementEnded element_ended = {});

  // The number of a name: base is the name without its namespace prefix, full the name as written.
  std::uint32_t InternName(std::string_view base, std::string_view full);

  void StartElement(std::uint32_t name);
  // An attribute of the element started last, before anything inside it.
  void AddAttribute(std::uint32_t name, std::string_view value);
  void EndElement();

  void AddCharacters(std::string_view piece);
  void AddCData(std::string_view text);
  void AddComment(std::string_view text);
  void AddProcessingInstruction(std::uint32_t target, std::string_view content);

  // Whether the document has an element at its top.
  bool HasRoot() const { return has_root_; }

  // The store, complete; the builder is then spent.
  std::shared_ptr<const SourceStore> Finish();

 private:
  using Index = SourceStore::Index;
  SourceStore::Node& AddNode(NodeKind kind);
  SourceStore::Node& AddTextNode(NodeKind kind, std::string_view text);
  void EndText();

  std::shared_ptr<SourceStore> store_;
  std::shared_ptr<const SourceStore> shared_store_;  // store_, as those told of elements see it
  ElementEnded element_ended_;
  std::unordered_map<std::string, std::uint32_t> name_numbers_;
  std::vector<Index> open_;    // the document, then every element not yet ended
  bool pending_blank_ = true;  // the text being built holds white space only
  bool has_root_ = false;
};

}  // namespace tomil

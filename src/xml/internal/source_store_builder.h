#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/keyed_hash.h"
#include "xml/source_store.h"

namespace tomil {

// Where a piece of character data stands in the source file: the bytes from start to end, which
// are the piece once a CR before a LF is dropped, as the parser drops it.
struct PiecePlace {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
};

// Builds a SourceStore from what a parser reports, in document order. A run of character data
// between two other nodes is one text node; one that is XML white space as a whole (blanks, tabs,
// line ends) is dropped, however the parser cut it into pieces. Every CDATA section, comment and
// processing instruction is a node of its own. Fails with XmlError when the source has more nodes
// than a store can number.
//
// The text of an element that marks itself as a picture (b64="T" last, or the name "preview") is
// left in the source file when it is long and the parse tells where each of its pieces stands:
// the store keeps its span and reads it again when asked.
class SourceStoreBuilder {
 public:
  // With a source, long picture texts may stay in it.
  explicit SourceStoreBuilder(ElementEnded element_ended = {},
                              std::shared_ptr<const SourceFile> source = {});

  // The number of a name: base is the name without its namespace prefix, full the name as written.
  std::uint32_t InternName(std::string_view base, std::string_view full);

  void StartElement(std::uint32_t name);
  // An attribute of the element started last, before anything inside it.
  void AddAttribute(std::uint32_t name, std::string_view value);
  void EndElement();

  // Whether the parse should tell where the next piece of character data stands: only then may
  // the text it belongs to stay in the source.
  bool WantsPlaces() const;
  // Where the text being placed ends in the source so far, which is where its next piece must
  // start: nothing before a text's first piece.
  std::optional<std::uint64_t> PlacedEnd() const;
  // A piece of character data, with where it stands in the source when that is known and the
  // bytes there were checked to be the piece's; told only where WantsPlaces asked for it. A piece
  // that does not continue the text being placed puts that text into the store.
  void AddCharacters(std::string_view piece, std::optional<PiecePlace> place = std::nullopt);
  void AddCData(std::string_view text);
  void AddComment(std::string_view text);
  void AddProcessingInstruction(std::uint32_t target, std::string_view content);

  // Whether the document has an element at its top.
  bool HasRoot() const { return has_root_; }

  // The store, complete; the builder is then spent.
  std::shared_ptr<const SourceStore> Finish();

 private:
  using Index = SourceStore::Index;
  // The element started last is written once its attributes are known, before any node in it, or
  // compact (flags) when it ends first.
  void WriteStartedElement(std::uint8_t flags = 0);
  // Whether the element started last marks itself as a picture, by its name or its last attribute.
  bool StartedMarksPicture() const;
  // Adds a node to the element open last, counting it among its children: rest is the size of
  // its record but for the distance back to the parent, and write(out, distance) writes all of it.
  // Returns the node's number.
  template <typename WriteRecord>
  Index AddRecord(std::size_t rest, WriteRecord write);
  void CountChild(Index holder);
  // A leaf of size characters whose record ends with payload (node_record.h).
  void WriteLeaf(NodeKind kind, std::uint8_t flags, std::uint32_t name, std::size_t size,
                 std::string_view payload);
  void AddText(NodeKind kind, std::uint32_t name, std::string_view text);
  void AddPendingText(NodeKind kind, std::uint32_t name);
  void EndText();
  // The text being placed goes to the arena after all, with the pieces that follow.
  void StopPlacing();
  void AddTextInSource();

  std::shared_ptr<SourceStore> store_;
  std::shared_ptr<const SourceStore> shared_store_;  // store_, as those told of elements see it
  ElementEnded element_ended_;
  // By the source's names, which it may choose to collide under a fixed hash: hashed under the
  // process's key.
  std::unordered_map<std::string, std::uint32_t, KeyedHash> name_numbers_;
  std::vector<Index> open_;  // the document, then every element not yet ended
  // The element started last while its attributes come, not yet written: its name, how many
  // attributes, and their part of the record.
  bool element_started_ = false;
  std::uint32_t started_name_ = 0;
  std::uint32_t started_attributes_ = 0;
  std::string started_record_;
  bool started_last_marks_ = false;  // its last attribute so far marks it as a picture
  bool pending_blank_ = true;        // the text being built holds white space only
  // The text being built while it may stay in the source: its pieces, held in memory that every
  // such text uses again, and its span so far.
  bool placing_ = false;
  std::string placed_pieces_;
  std::uint64_t placed_start_ = 0;
  std::uint64_t placed_end_ = 0;
  bool has_root_ = false;
};

}  // namespace tomil

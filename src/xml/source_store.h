#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/mutex.h"
#include "base/thread_annotations.h"
#include "xml/node_records.h"
#include "xml/source_file.h"
#include "xml/text_arena.h"

namespace tomil {

enum class NodeKind : std::uint8_t {
  None,
  Document,
  Element,
  Attribute,
  Text,
  CData,
  Comment,
  ProcessingInstruction,
};

// A parsed source, read-only once built: every node a record in document order (NodeRecords),
// the names once each. A node's number is where its record stands, so an element's descendants
// are the records right after it, up to the end of its subtree; the document itself is node 0.
// A short text is held in its node's record, a long one apart in an arena; the long texts of
// pictures, which are only ever decoded, stay in the source file: the store keeps where they stand
// and reads them again when asked. Nothing in it changes after it is built (but for the texts read
// again on request, kept under a lock), so any thread may read it.
class SourceStore {
 public:
  using Index = NodeRecords::Index;
  static constexpr Index kDocument = 0;

  // The first number past the store's nodes: a conversion numbers the nodes it adds from there.
  Index End() const { return records_.End(); }
  NodeKind Kind(Index node) const;
  Index Parent(Index node) const;

  // Element: the name without its namespace prefix; processing instruction: its target.
  std::string_view BaseName(Index node) const { return names_[NameOf(node)].base; }
  // The name as written, with its prefix.
  std::string_view FullName(Index node) const { return names_[NameOf(node)].full; }
  // Text, CDATA, comment, processing instruction: the content. A text that stays in the source is
  // read again the first time and kept from then on; where it is used once (decoded), StoreText
  // reads it without keeping it. Fails with FileError when the source no longer holds the text.
  std::string_view Text(Index node) const;
  // Whether the node's text stays in the source file instead of the store; then SpanOf tells
  // where, and Source reads it again.
  bool InSource(Index node) const;
  const SourceSpan& SpanOf(Index node) const;
  const SourceFile& Source() const { return *source_; }

  // Document and element: the child nodes, in order from FirstChild, each followed by
  // NextSibling.
  std::uint32_t ChildCount(Index node) const;
  Index FirstChild(Index node) const;
  Index NextSibling(Index node) const;

  // Whether an element marks itself as a picture: b64="T" as its last attribute, or the name
  // "preview". An element that a conversion adds has no attribute: its name alone tells.
  bool MarksPicture(Index element) const;
  static bool NamesPicture(std::string_view name) { return name == "preview"; }
  static bool LastAttributeMarksPicture(std::string_view base_name, std::string_view value) {
    return base_name == "b64" && value == "T";
  }

  // Whether an element is a picture, whose text the conversion decodes into a picture file instead
  // of copying it: it marks itself as one and its one child is text or CDATA (a text leaf). The
  // copy asks XmlNode::MarksPicture of the text leaves it meets, with the children it added.
  bool IsPicture(Index element) const;

  std::uint32_t AttributeCount(Index element) const;
  std::string_view AttributeBaseName(Index element, std::uint32_t position) const;
  std::string_view AttributeFullName(Index element, std::uint32_t position) const;
  std::string_view AttributeValue(Index element, std::uint32_t position) const;
  // The value of the element's first attribute whose name without its prefix is base_name.
  std::optional<std::string_view> FindAttribute(Index element, std::string_view base_name) const;

 private:
  friend class SourceStoreBuilder;

  struct Name {
    std::string base;
    std::string full;
  };
  // What a record holds past its fixed part.
  struct Holder {
    Index parent;
    std::uint32_t name;
    std::uint32_t attributes;
    const char* first_attribute;
  };
  struct Leaf {
    std::uint8_t tag;
    Index parent;
    std::uint32_t name;
    std::uint32_t size;
    const char* payload;
  };
  struct Attribute {
    std::uint32_t name;
    std::string_view value;
  };
  static bool HoldsNodes(NodeKind kind) {
    return kind == NodeKind::Element || kind == NodeKind::Document;
  }
  Holder ReadHolder(Index node) const;
  Leaf ReadLeaf(Index node) const;
  std::uint32_t NameOf(Index node) const;
  std::size_t LeafSize(Index node, const Leaf& leaf) const;
  // The attribute at position, and where the next one starts.
  static const char* ReadAttribute(const char* at, Attribute& attribute);
  Attribute AttributeAt(Index element, std::uint32_t position) const;

  NodeRecords records_;
  std::vector<Name> names_;
  TextArena long_texts_;
  // The children of holders that have kManyChildren or more, by the holder.
  std::unordered_map<Index, std::uint32_t> many_children_;
  std::shared_ptr<const SourceFile> source_;
  std::vector<SourceSpan> spans_;  // of the texts that stay in the source
  mutable Mutex read_again_lock_;
  // Text's, by node. A text once kept is never removed nor changed, and a map's entries stay
  // where they are: the view Text returns stays valid after the lock is let go.
  mutable std::unordered_map<Index, std::string> read_again_ GUARDED_BY(read_again_lock_);
};

// A text of a store together with a share of the store, which it keeps alive: what another thread
// may be handed, since nothing in a store ever changes. It takes all it needs from the store when
// it is made, so that it may be read while the store is still being built.
class StoreText {
 public:
  // The text of a text node, which may stay in the source.
  StoreText(std::shared_ptr<const SourceStore> store, SourceStore::Index node)
      : store_(std::move(store)) {
    if (store_->InSource(node)) {
      span_ = store_->SpanOf(node);
    } else {
      text_ = store_->Text(node);
    }
  }
  // A text the store holds.
  StoreText(std::shared_ptr<const SourceStore> store, std::string_view text)
      : store_(std::move(store)), text_(text) {}

  std::size_t Size() const { return span_ ? span_->size : text_.size(); }
  // The text: a view of the store's own, or read again from the source into buffer. Fails with
  // FileError when the source no longer holds it.
  std::string_view Read(std::string& buffer) const {
    return span_ ? store_->Source().ReadBack(*span_, buffer) : text_;
  }

 private:
  std::shared_ptr<const SourceStore> store_;
  std::string_view text_;
  std::optional<SourceSpan> span_;
};

// Told, on the parsing thread, of every element of a store being built the moment the element
// ends: what it holds is complete and never changes again, so its texts may be handed to another
// thread together with the store, while the rest of the source is still being read.
using ElementEnded = std::function<void(const std::shared_ptr<const SourceStore>& store,
                                        SourceStore::Index element)>;

}  // namespace tomil

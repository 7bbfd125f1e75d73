#include "xml/internal/source_store_builder.h"

#include <limits>
#include <string>
#include <utility>

#include "base/errors.h"
#include "base/translation.h"

namespace tomil {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsBlank(std::string_view text) {
  for (char c : text) {
    if (!IsBlank(c)) return false;
  }
  return true;
}

// A shorter text is held in the store: reading it again would cost more than holding it.
constexpr std::size_t kLeastInSource = 4096;
// The memory for the pieces of a placed text is used again for the next, unless a very long text
// made it larger than the source's pictures usually are.
constexpr std::size_t kMostHeldAgain = 16 << 20;

}  // namespace

SourceStoreBuilder::SourceStoreBuilder(ElementEnded element_ended,
                                       std::shared_ptr<const SourceFile> source)
    : store_(std::make_shared<SourceStore>()),
      shared_store_(store_),
      element_ended_(std::move(element_ended)) {
  store_->source_ = std::move(source);
  SourceStore::Node& document = store_->nodes_[store_->nodes_.Add()];
  document.kind = NodeKind::Document;
  store_->names_.push_back({});  // name 0: the empty name of nodes without one
  open_.push_back(SourceStore::kDocument);
}

std::uint32_t SourceStoreBuilder::InternName(std::string_view base, std::string_view full) {
  // The base is the full name or its end, so its length and the full name tell the name apart.
  std::string key = std::to_string(base.size()) + ':';
  key += full;
  auto& names = store_->names_;
  const auto [found, added] = name_numbers_.try_emplace(std::move(key), names.size());
  if (added) names.push_back({std::string(base), std::string(full)});
  return found->second;
}

SourceStore::Node& SourceStoreBuilder::AddNode(NodeKind kind) {
  if (store_->nodes_.Size() == std::numeric_limits<Index>::max()) {
    throw XmlError(Translate("it holds more nodes than the converter can number"));
  }
  const Index parent = open_.back();
  const Index index = store_->nodes_.Add();
  ++store_->nodes_[parent].element.child_count;
  SourceStore::Node& node = store_->nodes_[index];
  node.kind = kind;
  node.parent = parent;
  return node;
}

SourceStore::Node& SourceStoreBuilder::AddTextNode(NodeKind kind, std::string_view text) {
  EndText();
  store_->texts_.Append(text);
  const std::string_view sealed = store_->texts_.Seal();
  SourceStore::Node& node = AddNode(kind);
  node.text = sealed.data();
  node.end_or_size = static_cast<std::uint32_t>(sealed.size());
  return node;
}

void SourceStoreBuilder::StartElement(std::uint32_t name) {
  EndText();
  if (open_.size() == 1) has_root_ = true;
  SourceStore::Node& node = AddNode(NodeKind::Element);
  node.name = name;
  node.element.first_attribute = store_->attributes_.Size();
  open_.push_back(store_->nodes_.Size() - 1);
}

void SourceStoreBuilder::AddAttribute(std::uint32_t name, std::string_view value) {
  SourceStore::Node& element = store_->nodes_[open_.back()];
  ++element.attribute_count;
  store_->texts_.Append(value);
  const std::string_view sealed = store_->texts_.Seal();
  SourceStore::Attribute& attribute = store_->attributes_[store_->attributes_.Add()];
  attribute.name = name;
  attribute.size = static_cast<std::uint32_t>(sealed.size());
  attribute.value = sealed.data();
}

void SourceStoreBuilder::EndElement() {
  EndText();
  const Index element = open_.back();
  store_->nodes_[element].end_or_size = store_->nodes_.Size();
  open_.pop_back();
  if (element_ended_) element_ended_(shared_store_, element);
}

// The picture rule serves only speed here: a text stays in the source or in the store with the
// same result, so a text of an element that turns out not to be a picture (more children than the
// one text) is merely read again when it is copied.
bool SourceStoreBuilder::WantsPlaces() const {
  if (placing_) return true;
  return store_->source_ != nullptr && open_.size() > 1 && store_->texts_.Pending().empty() &&
         store_->MarksPicture(open_.back());
}

std::optional<std::uint64_t> SourceStoreBuilder::PlacedEnd() const {
  if (!placing_) return std::nullopt;
  return placed_end_;
}

void SourceStoreBuilder::StopPlacing() {
  if (!placing_) return;
  placing_ = false;
  store_->texts_.Append(placed_pieces_);
  placed_pieces_.clear();
}

// Character data outside the top element is no node of the document.
void SourceStoreBuilder::AddCharacters(std::string_view piece, std::optional<PiecePlace> place) {
  if (open_.size() == 1) return;
  if (pending_blank_) pending_blank_ = IsBlank(piece);
  if (place && (!placing_ || place->start == placed_end_)) {
    if (!placing_) placed_start_ = place->start;
    placing_ = true;
    placed_end_ = place->end;
    placed_pieces_.append(piece);
    return;
  }
  StopPlacing();
  store_->texts_.Append(piece);
}

void SourceStoreBuilder::AddTextInSource() {
  const std::uint32_t size = static_cast<std::uint32_t>(placed_pieces_.size());
  SourceStore::Node& node = AddNode(NodeKind::Text);
  node.in_source = true;
  node.span = static_cast<std::uint32_t>(store_->spans_.size());
  node.end_or_size = size;
  store_->spans_.push_back({placed_start_, static_cast<std::uint32_t>(placed_end_ - placed_start_),
                            size, TextHash(placed_pieces_)});
}

void SourceStoreBuilder::AddCData(std::string_view text) {
  if (open_.size() == 1) return;
  AddTextNode(NodeKind::CData, text);
}

void SourceStoreBuilder::AddComment(std::string_view text) { AddTextNode(NodeKind::Comment, text); }

void SourceStoreBuilder::AddProcessingInstruction(std::uint32_t target, std::string_view content) {
  AddTextNode(NodeKind::ProcessingInstruction, content).name = target;
}

// The character data since the last other node becomes a text node, unless it is white space as
// a whole.
void SourceStoreBuilder::EndText() {
  TextArena& texts = store_->texts_;
  const bool blank = pending_blank_;
  pending_blank_ = true;
  if (placing_ && !blank && placed_pieces_.size() >= kLeastInSource) {
    placing_ = false;
    AddTextInSource();
    placed_pieces_.clear();
    if (placed_pieces_.capacity() > kMostHeldAgain) placed_pieces_ = std::string();
    return;
  }
  StopPlacing();
  if (texts.Pending().empty()) return;
  if (blank) {
    texts.Discard();
    return;
  }
  const std::string_view sealed = texts.Seal();
  SourceStore::Node& node = AddNode(NodeKind::Text);
  node.text = sealed.data();
  node.end_or_size = static_cast<std::uint32_t>(sealed.size());
}

std::shared_ptr<const SourceStore> SourceStoreBuilder::Finish() {
  EndText();
  store_->nodes_[SourceStore::kDocument].end_or_size = store_->nodes_.Size();
  return std::move(store_);
}

}  // namespace tomil

#include "xml/internal/source_store_builder.h"

#include <cstring>
#include <string>
#include <utility>

#include "xml/internal/node_record.h"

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
// A longer text is held apart, in the arena where it was built piece by piece, and its record
// keeps its address: it is never copied, and its record stays small.
constexpr std::size_t kMostInRecord = 4096;
// The memory for the pieces of a placed text, and for the attributes of an element, is used again
// for the next, unless a very long text made it larger than the source's pictures usually are.
constexpr std::size_t kMostHeldAgain = 16 << 20;

void UseAgain(std::string& buffer) {
  buffer.clear();
  if (buffer.capacity() > kMostHeldAgain) buffer = std::string();
}

}  // namespace

using node_record::PutFixed;
using node_record::PutVarint;
using node_record::VarintSize;

SourceStoreBuilder::SourceStoreBuilder(ElementEnded element_ended,
                                       std::shared_ptr<const SourceFile> source)
    : store_(std::make_shared<SourceStore>()),
      shared_store_(store_),
      element_ended_(std::move(element_ended)) {
  store_->source_ = std::move(source);
  store_->names_.push_back({});  // name 0: the empty name of nodes without one
  // The document: a holder with no parent (distance 0), no name and no attribute.
  char* document = store_->records_.Add(node_record::kHolderFixed + 3);
  document[0] = static_cast<char>(NodeKind::Document);
  PutFixed(document + node_record::kEndAt, 0);
  document[node_record::kChildrenAt] = 0;
  document[node_record::kHolderFixed] = 0;
  document[node_record::kHolderFixed + 1] = 0;
  document[node_record::kHolderFixed + 2] = 0;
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

// Where the record goes decides the distance back to the parent, whose size decides whether the
// record still fits where it was to go: a record that no longer fits starts a new page, where it
// always does.
template <typename WriteRecord>
SourceStoreBuilder::Index SourceStoreBuilder::AddRecord(std::size_t rest, WriteRecord write) {
  NodeRecords& records = store_->records_;
  const Index parent = open_.back();
  Index node = records.Where(rest + 1);
  for (;;) {
    const Index placed = records.Where(rest + VarintSize(node - parent));
    if (placed == node) break;
    node = placed;
  }
  const std::uint32_t distance = node - parent;
  write(records.Add(rest + VarintSize(distance)), distance);
  CountChild(parent);
  return node;
}

void SourceStoreBuilder::CountChild(Index holder) {
  char* record = store_->records_.At(holder);
  if ((record[0] & node_record::kCompact) != 0) return;  // its one text is known already
  char& children = record[node_record::kChildrenAt];
  const auto count = static_cast<std::uint8_t>(children);
  if (count < node_record::kManyChildren - 1) {
    children = static_cast<char>(count + 1);
  } else if (count == node_record::kManyChildren - 1) {
    children = static_cast<char>(node_record::kManyChildren);
    store_->many_children_[holder] = node_record::kManyChildren;
  } else {
    ++store_->many_children_[holder];
  }
}

void SourceStoreBuilder::WriteLeaf(NodeKind kind, std::uint8_t flags, std::uint32_t name,
                                   std::size_t size, std::string_view payload) {
  const bool named = kind == NodeKind::ProcessingInstruction;
  const auto text_size = static_cast<std::uint32_t>(size);
  const std::size_t rest =
      1 + (named ? VarintSize(name) : 0) + VarintSize(text_size) + payload.size();
  AddRecord(rest, [&](char* out, std::uint32_t distance) {
    *out++ = static_cast<char>(static_cast<std::uint8_t>(kind) | flags);
    out = PutVarint(out, distance);
    if (named) out = PutVarint(out, name);
    out = PutVarint(out, text_size);
    if (!payload.empty()) std::memcpy(out, payload.data(), payload.size());
  });
}

// A text given whole: a long one joins the arena first.
void SourceStoreBuilder::AddText(NodeKind kind, std::uint32_t name, std::string_view text) {
  if (text.size() > kMostInRecord) {
    store_->long_texts_.Append(text);
    AddPendingText(kind, name);
    return;
  }
  WriteLeaf(kind, 0, name, text.size(), text);
}

// The text being built in the arena: a short one is copied into its record and its room in the
// arena used again.
void SourceStoreBuilder::AddPendingText(NodeKind kind, std::uint32_t name) {
  TextArena& texts = store_->long_texts_;
  const std::string_view text = texts.Pending();
  if (text.size() <= kMostInRecord) {
    WriteLeaf(kind, 0, name, text.size(), text);
    texts.Discard();
    return;
  }
  const std::string_view held = texts.Seal();
  const char* address = held.data();
  char payload[sizeof address];
  std::memcpy(payload, &address, sizeof address);
  WriteLeaf(kind, node_record::kHeldApart, name, held.size(), {payload, sizeof payload});
}

void SourceStoreBuilder::WriteStartedElement(std::uint8_t flags) {
  if (!element_started_) return;
  element_started_ = false;
  if (StartedMarksPicture()) flags |= node_record::kMarksPicture;
  const bool compact = (flags & node_record::kCompact) != 0;
  const std::size_t fixed = compact ? 1 : node_record::kHolderFixed;
  const std::size_t rest =
      fixed + VarintSize(started_name_) + VarintSize(started_attributes_) + started_record_.size();
  const Index element = AddRecord(rest, [&](char* out, std::uint32_t distance) {
    out[0] = static_cast<char>(static_cast<std::uint8_t>(NodeKind::Element) | flags);
    if (!compact) {
      PutFixed(out + node_record::kEndAt, 0);
      out[node_record::kChildrenAt] = 0;
    }
    out = PutVarint(out + fixed, distance);
    out = PutVarint(out, started_name_);
    out = PutVarint(out, started_attributes_);
    std::memcpy(out, started_record_.data(), started_record_.size());
  });
  open_.push_back(element);
  UseAgain(started_record_);
}

bool SourceStoreBuilder::StartedMarksPicture() const {
  return started_last_marks_ || SourceStore::NamesPicture(store_->names_[started_name_].base);
}

void SourceStoreBuilder::StartElement(std::uint32_t name) {
  WriteStartedElement();
  EndText();
  if (open_.size() == 1) has_root_ = true;
  element_started_ = true;
  started_name_ = name;
  started_attributes_ = 0;
  started_last_marks_ = false;
}

void SourceStoreBuilder::AddAttribute(std::uint32_t name, std::string_view value) {
  ++started_attributes_;
  char numbers[10];
  char* end = PutVarint(PutVarint(numbers, name), static_cast<std::uint32_t>(value.size()));
  started_record_.append(numbers, static_cast<std::size_t>(end - numbers));
  started_record_.append(value);
  started_last_marks_ = SourceStore::LastAttributeMarksPicture(store_->names_[name].base, value);
}

// An element that ends before anything but its character data is written compact, followed by
// its text unless that is white space as a whole.
void SourceStoreBuilder::EndElement() {
  if (element_started_) {
    WriteStartedElement(node_record::kCompact | (pending_blank_ ? 0 : node_record::kOneText));
    EndText();
  } else {
    EndText();
    PutFixed(store_->records_.At(open_.back()) + node_record::kEndAt, store_->records_.Following());
  }
  const Index element = open_.back();
  open_.pop_back();
  if (element_ended_) element_ended_(shared_store_, element);
}

// The picture rule serves only speed here: a text stays in the source or in the store with the
// same result, so a text of an element that turns out not to be a picture (more children than the
// one text) is merely read again when it is copied.
bool SourceStoreBuilder::WantsPlaces() const {
  if (placing_) return true;
  if (store_->source_ == nullptr || !store_->long_texts_.Pending().empty()) return false;
  if (element_started_) return StartedMarksPicture();
  return open_.size() > 1 && store_->MarksPicture(open_.back());
}

std::optional<std::uint64_t> SourceStoreBuilder::PlacedEnd() const {
  if (!placing_) return std::nullopt;
  return placed_end_;
}

void SourceStoreBuilder::StopPlacing() {
  if (!placing_) return;
  placing_ = false;
  store_->long_texts_.Append(placed_pieces_);
  placed_pieces_.clear();
}

// Character data outside the top element is no node of the document.
void SourceStoreBuilder::AddCharacters(std::string_view piece, std::optional<PiecePlace> place) {
  if (!element_started_ && open_.size() == 1) return;
  if (pending_blank_) pending_blank_ = IsBlank(piece);
  if (place && (!placing_ || place->start == placed_end_)) {
    if (!placing_) placed_start_ = place->start;
    placing_ = true;
    placed_end_ = place->end;
    placed_pieces_.append(piece);
    return;
  }
  StopPlacing();
  store_->long_texts_.Append(piece);
}

void SourceStoreBuilder::AddTextInSource() {
  const auto span = static_cast<std::uint32_t>(store_->spans_.size());
  store_->spans_.push_back({placed_start_, static_cast<std::uint32_t>(placed_end_ - placed_start_),
                            static_cast<std::uint32_t>(placed_pieces_.size()),
                            TextHash(placed_pieces_)});
  char payload[5];
  const char* end = PutVarint(payload, span);
  WriteLeaf(NodeKind::Text, node_record::kInSource, 0, placed_pieces_.size(),
            {payload, static_cast<std::size_t>(end - payload)});
}

void SourceStoreBuilder::AddCData(std::string_view text) {
  WriteStartedElement();
  if (open_.size() == 1) return;
  EndText();
  AddText(NodeKind::CData, 0, text);
}

void SourceStoreBuilder::AddComment(std::string_view text) {
  WriteStartedElement();
  EndText();
  AddText(NodeKind::Comment, 0, text);
}

void SourceStoreBuilder::AddProcessingInstruction(std::uint32_t target, std::string_view content) {
  WriteStartedElement();
  EndText();
  AddText(NodeKind::ProcessingInstruction, target, content);
}

// The character data since the last other node becomes a text node, unless it is white space as
// a whole.
void SourceStoreBuilder::EndText() {
  TextArena& texts = store_->long_texts_;
  const bool blank = pending_blank_;
  pending_blank_ = true;
  if (placing_ && !blank && placed_pieces_.size() >= kLeastInSource) {
    placing_ = false;
    AddTextInSource();
    UseAgain(placed_pieces_);
    return;
  }
  StopPlacing();
  if (texts.Pending().empty()) return;
  if (blank) {
    texts.Discard();
    return;
  }
  AddPendingText(NodeKind::Text, 0);
}

std::shared_ptr<const SourceStore> SourceStoreBuilder::Finish() {
  WriteStartedElement();
  EndText();
  PutFixed(store_->records_.At(SourceStore::kDocument) + node_record::kEndAt,
           store_->records_.Following());
  return std::move(store_);
}

}  // namespace tomil

#include "support/source_store_builder.h"

#include <limits>
#include <string>
#include <utility>

#include "support/errors.h"

namespace tomil {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsBlank(std::string_view text) {
  for (char c : text) {
    if (!IsBlank(c)) return false;
  }
  return true;
}

}  // namespace

SourceStoreBuilder::SourceStoreBuilder(ElementEnded element_ended)
    : store_(std::make_shared<SourceStore>()),
      shared_store_(store_),
      element_ended_(std::move(element_ended)) {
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
    throw XmlError("it holds more nodes than the converter can number");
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

// Character data outside the top element is no node of the document.
void SourceStoreBuilder::AddCharacters(std::string_view piece) {
  if (open_.size() == 1) return;
  if (pending_blank_) pending_blank_ = IsBlank(piece);
  store_->texts_.Append(piece);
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

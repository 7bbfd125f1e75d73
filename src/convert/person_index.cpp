#include "convert/person_index.h"

#include <functional>

namespace tomil {

std::size_t PersonIndex::Hash::operator()(std::string_view text) const noexcept {
  return std::hash<std::string_view>{}(text);
}

void PersonIndex::Build(const XmlNode& list) {
  persons_by_id_.clear();
  list_ = list;
  XmlNodeList persons = list.ChildList();
  for (std::size_t i = 0; i < persons.Size(); ++i) {
    XmlNode person = persons.At(i);
    XmlValue id = person.ReadAttribute("id");
    if (!id.IsNull()) persons_by_id_[id.ToText()].push_back(std::move(person));
  }
}

std::span<const XmlNode> PersonIndex::Find(std::string_view id) const {
  auto found = persons_by_id_.find(id);
  if (found == persons_by_id_.end()) return {};
  return found->second;
}

}  // namespace tomil

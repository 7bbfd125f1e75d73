#include "convert/person_index.h"

#include <functional>
#include <utility>

namespace tomil {

std::size_t PersonIndex::Hash::operator()(std::string_view text) const noexcept {
  return std::hash<std::string_view>{}(text);
}

// Counts the persons of each id first, then places each person after the earlier ones of its id,
// in one array; the ranges are laid out in the order their ids first appear.
void PersonIndex::Build(const XmlNode& list) {
  Clear();
  list_ = list;
  struct Found {
    Range* range;
    XmlNode person;
  };
  XmlNodeList persons = list.ChildList();
  std::vector<Found> found;
  found.reserve(persons.Size());
  ranges_.reserve(persons.Size());
  for (std::size_t i = 0; i < persons.Size(); ++i) {
    XmlNode person = persons.At(i);
    XmlValue id = person.ReadAttribute("id");
    if (id.IsNull()) continue;
    Range& range = ranges_[id.ToText()];  // a reference to a map's value stays valid as it grows
    ++range.count;
    found.push_back({&range, std::move(person)});
  }
  persons_.resize(found.size());
  std::uint32_t next = 0;
  for (std::size_t number = 0; number < found.size(); ++number) {
    Range& range = *found[number].range;
    if (range.first == Range::kUnplaced) {
      range.first = next;
      next += range.count;
    }
    persons_[range.first + range.placed++] = {std::move(found[number].person), number};
  }
}

void PersonIndex::Clear() {
  ranges_.clear();
  persons_.clear();
  list_ = XmlNode();
}

std::span<const IndexedPerson> PersonIndex::Find(std::string_view id) const {
  auto found = ranges_.find(id);
  if (found == ranges_.end()) return {};
  return std::span<const IndexedPerson>(persons_).subspan(found->second.first, found->second.count);
}

}  // namespace tomil

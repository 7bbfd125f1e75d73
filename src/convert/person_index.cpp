#include "convert/person_index.h"

#include <optional>
#include <utility>

namespace tomil {
namespace {

// The value of an id that is a decimal number written the one way it can be (digits only, no
// leading zero), so that ids equal byte for byte exactly when their values are equal; nothing for
// any other id.
std::optional<std::size_t> PlainNumber(std::string_view id) {
  constexpr std::size_t kMostDigits = 9;
  if (id.empty() || id.size() > kMostDigits || (id[0] == '0' && id.size() > 1)) return {};
  std::size_t value = 0;
  for (char c : id) {
    if (c < '0' || c > '9') return {};
    value = value * 10 + static_cast<std::size_t>(c - '0');
  }
  return value;
}

// The ids found by their value run below this: twice the persons, so that the array stays of the
// index's own size whatever numbers a source uses.
std::size_t NumberBound(std::size_t persons) { return 2 * persons + 1024; }

}  // namespace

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
  by_number_.resize(NumberBound(persons.Size()));
  for (std::size_t i = 0; i < persons.Size(); ++i) {
    XmlNode person = persons.At(i);
    XmlValue id = person.ReadAttribute("id");
    if (id.IsNull()) continue;
    // A reference to a map's value stays valid as the map grows; the array is grown before.
    Range& range = RangeToFill(id.ToText());
    ++range.count;
    found.push_back({&range, std::move(person)});
  }
  persons_.resize(found.size());
  std::uint32_t next = 0;
  for (std::size_t number = 0; number < found.size(); ++number) {
    Range& range = *found[number].range;
    // A range's count starts again from 0 once its place is known, and counts its persons placed.
    if (range.first == Range::kUnplaced) {
      range.first = next;
      next += range.count;
      range.count = 0;
    }
    persons_[range.first + range.count++] = {std::move(found[number].person), number};
  }
}

PersonIndex::Range& PersonIndex::RangeToFill(std::string_view id) {
  const std::optional<std::size_t> number = PlainNumber(id);
  if (number && *number < by_number_.size()) return by_number_[*number];
  return ranges_[std::string(id)];
}

const PersonIndex::Range* PersonIndex::RangeOf(std::string_view id) const {
  const std::optional<std::size_t> number = PlainNumber(id);
  if (number && *number < by_number_.size()) return &by_number_[*number];
  auto found = ranges_.find(id);
  return found == ranges_.end() ? nullptr : &found->second;
}

// Releases the memory too: the pass clears the index before its last files are written.
void PersonIndex::Clear() {
  by_number_ = decltype(by_number_)();
  ranges_ = decltype(ranges_)();
  persons_ = decltype(persons_)();
  list_ = XmlNode();
}

std::span<const IndexedPerson> PersonIndex::Find(std::string_view id) const {
  const Range* range = RangeOf(id);
  if (range == nullptr || range->count == 0) return {};
  return std::span<const IndexedPerson>(persons_).subspan(range->first, range->count);
}

}  // namespace tomil

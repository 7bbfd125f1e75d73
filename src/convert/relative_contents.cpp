#include "convert/relative_contents.h"

namespace tomil {

const std::string* RelativeContents::Find(std::uint64_t person) const {
  auto found = contents_.find(person);
  return found == contents_.end() ? nullptr : &found->second;
}

void RelativeContents::Keep(std::uint64_t person, std::string_view content) {
  const std::size_t cost = Cost(content.size());
  if (cost > limit_) return;
  while (cost_ + cost > limit_) {
    auto oldest = contents_.find(oldest_first_.front());
    cost_ -= Cost(oldest->second.size());
    contents_.erase(oldest);
    oldest_first_.pop_front();
  }
  contents_.emplace(person, content);
  oldest_first_.push_back(person);
  cost_ += cost;
}

void RelativeContents::Clear() {
  contents_.clear();
  oldest_first_.clear();
  cost_ = 0;
}

}  // namespace tomil

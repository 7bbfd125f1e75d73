#include "convert/relative_contents.h"

#include <utility>

namespace tomil {

const RelativeContents::Kept* RelativeContents::Find(std::uint64_t person) const {
  auto found = kept_.find(person);
  return found == kept_.end() ? nullptr : &found->second;
}

void RelativeContents::Keep(std::uint64_t person, std::string_view content,
                            std::vector<XmlNode> pictures) {
  const std::size_t cost = Cost(content.size(), pictures.size());
  if (cost > limit_) return;
  while (cost_ + cost > limit_) {
    auto oldest = kept_.find(oldest_first_.front());
    cost_ -= Cost(oldest->second.content.size(), oldest->second.pictures.size());
    kept_.erase(oldest);
    oldest_first_.pop_front();
  }
  kept_.emplace(person, Kept{std::string(content), std::move(pictures)});
  oldest_first_.push_back(person);
  cost_ += cost;
}

void RelativeContents::Clear() {
  kept_.clear();
  oldest_first_.clear();
  cost_ = 0;
}

}  // namespace tomil

#include "convert/relative_contents.h"

#include <utility>

namespace tomil {

void RelativeContents::Keep(std::size_t person, std::string_view content,
                            std::vector<XmlNode> pictures) {
  const std::size_t cost = Cost(content.size(), pictures.size());
  if (cost > limit_) return;
  while (cost_ + cost > limit_) {
    std::unique_ptr<Kept>& oldest = kept_[oldest_first_.front()];
    cost_ -= Cost(oldest->content.size(), oldest->pictures.size());
    oldest.reset();
    oldest_first_.pop_front();
  }
  if (person >= kept_.size()) kept_.resize(person + 1);
  kept_[person] = std::make_unique<Kept>(Kept{std::string(content), std::move(pictures)});
  oldest_first_.push_back(person);
  cost_ += cost;
}

void RelativeContents::Clear() {
  kept_.clear();
  oldest_first_.clear();
  cost_ = 0;
}

}  // namespace tomil

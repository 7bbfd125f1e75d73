/*
 * Holds copied contents by person number within a byte limit, with a queue beside them that says
 * which to drop first.
 */
#include "convert/relative_contents.h"

#include <utility>

namespace tomil {

void RelativeContents::Keep(std::size_t person, std::string_view content,
                            std::vector<XmlNode> pictures) {
  const std::size_t cost = Cost(content.size(), pictures.size());
  // Tested before anything is dropped: oversized content pushes nothing out, and the loop below
  // ends at the latest when cost_ is back to 0.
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

// Releases the memory too: the pass clears the contents before its last files are written.
void RelativeContents::Clear() {
  kept_ = decltype(kept_)();
  oldest_first_ = decltype(oldest_first_)();
  cost_ = 0;
}

}  // namespace tomil

/*
 * Numbers added nodes upward from store_end, which must stay the same between calls for the
 * numbers to remain unique.
 */
#include "xml/xml_source.h"

#include <limits>
#include <utility>

#include "base/errors.h"
#include "base/translation.h"

namespace tomil {

SourceStore::Index SourceAdditions::Add(SourceStore::Index store_end, Node node) {
  constexpr auto kLast = std::numeric_limits<SourceStore::Index>::max();
  // Comparing with the remaining room avoids overflow in the sum below.
  if (nodes.size() >= kLast - store_end) {
    throw XmlError(Translate("it holds more nodes than the converter can number"));
  }
  const SourceStore::Index added = store_end + static_cast<SourceStore::Index>(nodes.size());
  children[node.parent].push_back(added);
  nodes.push_back(std::move(node));
  return added;
}

}  // namespace tomil

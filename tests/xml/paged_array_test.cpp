// The store's arrays: elements keep their place and value however far the array grows, and each
// new one starts as its type's default.

#include "xml/paged_array.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace tomil {
namespace {

struct Element {
  std::uint32_t value = 7;
  std::uint64_t other = 0;
};

TEST(PagedArrayTest, ElementsKeepTheirPlaceAndValueAcrossPages) {
  constexpr std::uint32_t kCount = 700'000;  // a few pages, the last one partly used
  PagedArray<Element> array;
  std::vector<const Element*> places;
  for (std::uint32_t k = 0; k < kCount; ++k) {
    const std::uint32_t index = array.Add();
    ASSERT_EQ(index, k);
    ASSERT_EQ(array[index].value, 7u) << "element " << k << " starts as the default";
    array[index].value = k * 3;
    array[index].other = k;
    if (k % 1000 == 0) places.push_back(&array[index]);
  }
  EXPECT_EQ(array.Size(), kCount);
  std::uint32_t wrong = 0;
  for (std::uint32_t k = 0; k < kCount; ++k)
    wrong += array[k].value != k * 3 || array[k].other != k;
  EXPECT_EQ(wrong, 0u);
  for (std::size_t p = 0; p < places.size(); ++p) EXPECT_EQ(places[p], &array[p * 1000]);

  PagedArray<Element> moved(std::move(array));
  EXPECT_EQ(moved.Size(), kCount);
  EXPECT_EQ(&moved[0], places[0]);
}

}  // namespace
}  // namespace tomil

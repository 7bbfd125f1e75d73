// Failures are told in words a person understands, whatever threw them.

#include "base/errors.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace tomil {
namespace {

TEST(DescribeFailureTest, OurOwnSayWhatTheySayAndMemoryIsNamed) {
  EXPECT_EQ(DescribeFailure(FileError("cannot write a.xml: No space left on device")),
            "cannot write a.xml: No space left on device");
  EXPECT_EQ(DescribeFailure(std::runtime_error("the reason")), "the reason");
  EXPECT_EQ(DescribeFailure(std::bad_alloc()), "out of memory");
  // std::bad_array_new_length derives from std::bad_alloc, so both must give the same words.
  EXPECT_EQ(DescribeFailure(std::bad_array_new_length()), "out of memory");
  try {
    // One element over max_size() makes reserve throw std::length_error before it asks for memory,
    // so the case does not depend on how much the machine has.
    std::vector<char>().reserve(std::vector<char>().max_size() + 1);
    FAIL() << "the reservation was granted";
  } catch (const std::length_error& too_long) {
    EXPECT_EQ(DescribeFailure(too_long), "out of memory");
  }
}

}  // namespace
}  // namespace tomil

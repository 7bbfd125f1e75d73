// The POSIX limits of an output path, checked before anything is created, and large memory.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>

#include "support/errors.h"
#include "support/platform.h"

namespace tomil {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::ThrowsMessage;

// A path of exactly length bytes whose every component is well under the name limit.
std::string PathOfLength(std::size_t length) {
  std::string path;
  while (length - path.size() > 101) path += "/" + std::string(99, 'd');
  path += "/" + std::string(length - path.size() - 1, 'f');
  return path;
}

TEST(PosixPathLimitsTest, AcceptsPathsWithinTheLimits) {
  EXPECT_NO_THROW(platform::CheckPathLimits("/out/" + std::string(NAME_MAX, 'n')));
  EXPECT_NO_THROW(platform::CheckPathLimits(std::string(NAME_MAX, 'n')));
  EXPECT_NO_THROW(platform::CheckPathLimits(PathOfLength(PATH_MAX - 1)));
}

TEST(PosixPathLimitsTest, RefusesATooLongFileName) {
  const std::string path = "/out/" + std::string(NAME_MAX + 1, 'n');
  EXPECT_THAT([&] { platform::CheckPathLimits(path); },
              ThrowsMessage<FileError>(AllOf(HasSubstr(path), HasSubstr("file name"))));
  EXPECT_THROW(platform::CheckPathLimits(std::string(NAME_MAX + 1, 'n')), FileError);
}

TEST(PosixPathLimitsTest, RefusesATooLongPath) {
  const std::string path = PathOfLength(PATH_MAX);
  ASSERT_EQ(path.size(), static_cast<std::size_t>(PATH_MAX));
  EXPECT_THAT([&] { platform::CheckPathLimits(path); },
              ThrowsMessage<FileError>(AllOf(HasSubstr(path), HasSubstr("path"))));
}

// The block starts on a huge page, the whole of it takes writes once readied step by step, and
// what was mapped around it to align it is given back (a wrong cut would unmap the block itself).
TEST(PosixLargeMemoryTest, StartsOnAStepAndTakesWritesToItsEnd) {
  constexpr std::size_t kSize = 3 * platform::kLargeStep + 4096;
  for (int round = 0; round < 4; ++round) {
    platform::UseHugePages(round % 2 == 1);  // as the programs run, and as the tests do
    auto* data = static_cast<unsigned char*>(platform::AllocateLarge(kSize));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(data) % platform::kLargeStep, 0u);
    for (std::size_t at = 0; at < kSize; at += platform::kLargeStep) {
      platform::ReadyLarge(data + at, std::min(platform::kLargeStep, kSize - at));
    }
    for (std::size_t k = 0; k < kSize; k += 512) data[k] = static_cast<unsigned char>(k >> 9);
    std::size_t wrong = 0;
    for (std::size_t k = 0; k < kSize; k += 512)
      wrong += data[k] != static_cast<unsigned char>(k >> 9);
    EXPECT_EQ(wrong, 0u);
    platform::FreeLarge(data, kSize);
  }
  platform::UseHugePages(false);
}

}  // namespace
}  // namespace tomil

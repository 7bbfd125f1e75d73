// The POSIX limits of an output path, checked before anything is created.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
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

}  // namespace
}  // namespace tomil

// The paths a run knows before it reads its source: refused at once, naming the path, when the
// platform cannot take them.

#include "output/output_paths.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "base/errors.h"

namespace tomil {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::ThrowsMessage;

#ifdef _WIN32
constexpr const char* kRoot = "C:\\";
constexpr char kSeparator = '\\';
constexpr std::size_t kMaxPath = 259;
#else
constexpr const char* kRoot = "/";
constexpr char kSeparator = '/';
constexpr std::size_t kMaxPath = 4095;
#endif

// An absolute folder path of exactly length characters, ending with the separator, of names that
// stay within a file name's limit.
std::string FolderOfLength(std::size_t length) {
  std::string folder = kRoot;
  while (folder.size() < length) {
    // Never leave one character, which would have to be an empty name.
    const std::size_t rest = length - folder.size();
    const std::size_t name = rest <= 101 ? rest - 1 : rest == 102 ? 99 : 100;
    folder += std::string(name, 'd') + kSeparator;
  }
  return folder;
}

TEST(OutputPathsTest, PathsWithinTheLimitsPass) {
  const std::string folder = FolderOfLength(60);
  EXPECT_NO_THROW(CheckOutputPaths(folder, folder + "tree.xml"));
  EXPECT_NO_THROW(CheckOutputPaths(kRoot, kRoot + std::string(255, 'n')));
  const std::string roomy = FolderOfLength(kMaxPath - 20);
  EXPECT_NO_THROW(CheckOutputPaths(roomy, roomy + std::string(20, 'n')));
}

TEST(OutputPathsTest, SummaryNameLongerThanAFileNameMayBeIsRefused) {
  const std::string folder = FolderOfLength(60);
  const std::string summary = folder + std::string(252, 'n') + ".xml";
  EXPECT_THAT([&] { CheckOutputPaths(folder, summary); },
              ThrowsMessage<FileError>(AllOf(HasSubstr("cannot write " + summary),
                                             HasSubstr("file name is longer than 255"))));
}

TEST(OutputPathsTest, SummaryPathLongerThanThePlatformTakesIsRefused) {
  const std::string folder = FolderOfLength(kMaxPath - 20);
  const std::string summary = folder + std::string(21, 'n');
  EXPECT_THAT([&] { CheckOutputPaths(folder, summary); },
              ThrowsMessage<FileError>(
                  AllOf(HasSubstr("cannot write " + summary), HasSubstr("path is longer than"))));
}

// The folder itself is within the limit; the lock file in it is not.
TEST(OutputPathsTest, OutputFolderTooLongForItsLockFileIsRefused) {
  const std::string folder = FolderOfLength(kMaxPath - 5);
  EXPECT_THAT(
      [&] { CheckOutputPaths(folder, folder + "a"); },
      ThrowsMessage<FileError>(AllOf(HasSubstr("cannot write " + folder + ".tomilconv.lock"),
                                     HasSubstr("path is longer than"))));
}

#ifdef _WIN32
// Windows would write "x.xml " as x.xml, perhaps a person's document; a device name is no file.
TEST(OutputPathsTest, SummaryNamesThatWindowsWouldChangeOrRefusesAreRefused) {
  const std::string folder = FolderOfLength(60);
  const struct {
    const char* name;
    const char* reason;
  } cases[] = {{"x.xml ", "dot or a blank"},
               {"x.xml.", "dot or a blank"},
               {"CON.xml", "Windows device"},
               {"conout$.xml", "Windows device"}};
  for (const auto& c : cases) {
    const std::string summary = folder + c.name;
    EXPECT_THAT([&] { CheckOutputPaths(folder, summary); },
                ThrowsMessage<FileError>(
                    AllOf(HasSubstr("cannot write the summary " + summary), HasSubstr(c.reason))))
        << c.name;
  }
}

// A path written with "\\?\" is taken at its length: the limit of 259 characters is not its.
TEST(OutputPathsTest, VerbatimPathsAreTakenAtTheirLength) {
  const std::string folder = "\\\\?\\" + FolderOfLength(400);
  EXPECT_NO_THROW(CheckOutputPaths(folder, folder + "tree.xml"));
  EXPECT_THAT([&] { CheckOutputPaths(folder, folder + std::string(256, 'n')); },
              ThrowsMessage<FileError>(HasSubstr("file name is longer than 255")));
}
#endif

}  // namespace
}  // namespace tomil

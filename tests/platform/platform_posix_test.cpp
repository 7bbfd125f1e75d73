// The POSIX limits of an output path, checked before anything is created, the limit of a file's
// size, large memory, and sources that are no regular file.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "base/errors.h"
#include "platform/platform.h"
#include "testing/scratch_dir.h"
#include "testing/waiting_fifo.h"
#include "xml/xml_document.h"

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
// In a child, which the limit and the signal's disposition must not outlive: a write that crosses
// the limit takes what fits, the next one fails with EFBIG, and the process goes on.
TEST(PosixFileSizeLimitTest, WriteBeyondItFailsWithEFBIG) {
  testing::ScratchDir dir;
  const std::string path = dir.File("big");
  const pid_t child = ::fork();
  if (child == 0) {
    platform::FailWritesBeyondFileSizeLimit();
    const rlimit limit{4096, 4096};
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0600);
    const std::string bytes(8192, 'x');
    const bool limited = ::setrlimit(RLIMIT_FSIZE, &limit) == 0 && fd >= 0 &&
                         platform::Write(fd, bytes.data(), bytes.size()) == 4096 &&
                         platform::Write(fd, bytes.data(), bytes.size()) == -1 && errno == EFBIG;
    ::_exit(limited ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the writes went otherwise";
}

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

// A FIFO, a device or a socket given as the source is refused at once, saying what it is: opened
// as a file, a FIFO without a writer would keep the run waiting for ever.
struct NotRegularCase {
  const char* label;
  // Makes the source in the folder and returns its path, or nothing where it cannot be made.
  std::function<std::string(const testing::ScratchDir&)> make;
  const char* what;
};

class NotRegularSourceTest : public ::testing::TestWithParam<NotRegularCase> {};

TEST_P(NotRegularSourceTest, IsRefusedAtOnceSayingWhatItIs) {
  const testing::ScratchDir dir;
  const testing::WaitingFifo fifo(dir.Path() / "fifo.xml");
  ASSERT_TRUE(fifo.Made());
  const std::string path = GetParam().make(dir);
  ASSERT_FALSE(path.empty());
  XmlDocument document;
  EXPECT_THAT(
      [&] { document.OpenFile(path); },
      ThrowsMessage<XmlError>(
          AllOf(HasSubstr(path), HasSubstr(std::string("not a regular file ") + GetParam().what))));
  EXPECT_THROW(document.TopNodes(), XmlError);
}

std::string BoundSocket(const testing::ScratchDir& dir) {
  static int socket = -1;  // stays bound for the rest of the test program
  const std::string path = dir.File("socket.xml");
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return {};
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  if (socket < 0) socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return {};
  return path;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, NotRegularSourceTest,
    ::testing::Values(NotRegularCase{"Fifo", [](const auto& dir) { return dir.File("fifo.xml"); },
                                     "(a FIFO)"},
                      NotRegularCase{"Device", [](const auto&) { return std::string("/dev/null"); },
                                     "(a device)"},
                      NotRegularCase{"Socket", BoundSocket, "(a socket)"}),
    [](const auto& test) { return std::string(test.param.label); });

}  // namespace
}  // namespace tomil

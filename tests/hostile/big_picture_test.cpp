// A single picture of 100 MB, as one Base64 text of 140 MB: the program converts it in one piece
// and writes exactly the decoded bytes. How much memory it takes for that, and for a document of
// 300 MB, is measured by bench/run (its picture-MB and blowup-MB trees), not here.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <thread>

#include "convert/pass.h"
#include "hostile/hostile_support.h"
#include "output/atomic_file.h"

namespace tomil::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kPictureBytes = 100 * 1024 * 1024;
// The picture repeats one block of random bytes; 12,288 bytes are 16,384 Base64 characters.
constexpr std::size_t kBlockBytes = 12'288;

std::string EncodeBase64(std::string_view bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t left = bytes.size() - i;
    std::uint32_t group = static_cast<std::uint8_t>(bytes[i]) << 16;
    if (left > 1) group |= static_cast<std::uint8_t>(bytes[i + 1]) << 8;
    if (left > 2) group |= static_cast<std::uint8_t>(bytes[i + 2]);
    text += kAlphabet[(group >> 18) & 63];
    text += kAlphabet[(group >> 12) & 63];
    text += left > 1 ? kAlphabet[(group >> 6) & 63] : '=';
    text += left > 2 ? kAlphabet[group & 63] : '=';
  }
  return text;
}

std::string RandomBlock() {
  std::mt19937 random(7);
  std::string block(kBlockBytes, '\0');
  for (char& byte : block) byte = static_cast<char>(random());
  return block;
}

// Streams the source to disk: the Base64 text is never whole in the test's memory.
void WriteSourceWithPicture(const fs::path& source, const std::string& block) {
  std::ofstream out(source, std::ios::binary);
  out << "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
         "<tomilrecord date=\"d\"><tree file=\"f\" root=\"1\"/><Pers><p id=\"1\">"
         "<photo b64=\"T\">\n";
  const std::string line = EncodeBase64(block) + "\n";
  for (std::size_t written = 0; written + kBlockBytes <= kPictureBytes; written += kBlockBytes) {
    out << line;
  }
  out << EncodeBase64(std::string_view(block).substr(0, kPictureBytes % kBlockBytes));
  out << "</photo><file>big.jpg</file></p></Pers></tomilrecord>\n";
}

// Compares the picture with the repeated block a block at a time.
void ExpectRepeatedBlock(const fs::path& picture, const std::string& block) {
  std::ifstream in(picture, std::ios::binary);
  std::string chunk(kBlockBytes, '\0');
  std::size_t offset = 0;
  while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || in.gcount() > 0) {
    const std::size_t got = static_cast<std::size_t>(in.gcount());
    if (std::memcmp(chunk.data(), block.data(), got) != 0) {
      ADD_FAILURE() << "the picture differs in the block at " << offset;
      return;
    }
    offset += got;
  }
  EXPECT_EQ(offset, kPictureBytes);
}

TEST(BigPicture, OneHundredMegabytesOfBase64DecodeIntoThePicture) {
  ScratchDir root;
  const RunPaths paths(root.Path());
  fs::create_directory(paths.output);
  const std::string block = RandomBlock();
  WriteSourceWithPicture(paths.source, block);

  const CliOutcome outcome = WaitForCli(StartCli({"--quiet", "tree.xml"}, root.Path()));

  ASSERT_EQ(outcome.exit_status, 0) << outcome.errors;
  EXPECT_EQ(fs::file_size(paths.output / "p_big.jpg"), kPictureBytes);
  ExpectRepeatedBlock(paths.output / "p_big.jpg", block);
  EXPECT_THAT(FileNames(paths.output), ::testing::ElementsAre("1.xml", "p_big.jpg", "tree.xml"));
  ExpectCleanOutput(paths.output);
}

// A source in which person "a" references the 1 MB person "big" references times.
void WriteBlowUpSource(const fs::path& source, int references) {
  std::ofstream out(source, std::ios::binary);
  out << "<tomilrecord date=\"d\"><tree file=\"f\" root=\"1\"/><Pers><p id=\"big\"><n>"
      << std::string(1 << 20, 'x') << "</n></p><p id=\"a\">";
  for (int i = 0; i < references; ++i) out << "<father id=\"big\"/>";
  out << "</p></Pers></tomilrecord>\n";
}

// A 1 MB person referenced 300 times by another: a 300 MB person document from a source of 1 MB.
TEST(BigDocument, ThreeHundredMegabyteDocumentFromAOneMegabyteSource) {
  ScratchDir root;
  const RunPaths paths(root.Path());
  fs::create_directory(paths.output);
  WriteBlowUpSource(paths.source, 300);

  const CliOutcome outcome = WaitForCli(StartCli({"--quiet", "tree.xml"}, root.Path()));

  ASSERT_EQ(outcome.exit_status, 0) << outcome.errors;
  EXPECT_GT(fs::file_size(paths.output / "a.xml"), 300u << 20);
  ExpectCleanOutput(paths.output);
}

// A disk that takes its time over every large write, and notes the largest.
class SlowDisk : public Env {
 public:
  long Write(int fd, const void* data, std::size_t size) override {
    if (size >= (1u << 20)) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    largest = std::max(largest.load(), size);
    return Env::Write(fd, data, size);
  }
  std::atomic<std::size_t> largest{0};
};

// The pieces of a large document wait for a slow disk in the output queue only up to its limit;
// beyond it the pass waits, instead of holding the document in the queue: the document reaches
// the disk whole, in pieces none larger than that limit.
TEST(BigDocument, APassWaitsForASlowDiskInsteadOfHoldingTheDocument) {
  ScratchDir root;
  const RunPaths paths(root.Path());
  fs::create_directory(paths.output);
  WriteBlowUpSource(paths.source, 300);
  SlowDisk disk;

  ASSERT_EQ(Convert(paths, false, disk), std::nullopt);

  EXPECT_GT(fs::file_size(paths.output / "a.xml"), 300u << 20);
  EXPECT_LE(disk.largest, Pass::kMaxPendingOutput);
  ExpectCleanOutput(paths.output);
}

}  // namespace
}  // namespace tomil::testing

// The cost that no converter can beat for a given set of outputs: writing the same files with the
// same bytes. Reads every regular file of a folder into memory, then times only the writing: with
// plain open/write/close, and the two ways the converter puts a file in place whole (a temporary
// file renamed to its name; a file without a name, linked to its name once written) into an empty
// folder, the three in shuffled order, since the disk's speed drifts within a run and what comes
// first would be favoured; then the rename again into a folder that holds those files already,
// where every rename replaces a file (what a converter that rewrites everything pays on a re-run).
//
//   tomil_io_floor OUTPUT_FOLDER SCRATCH_FOLDER
//
// Prints: files, megabytes, plain seconds, rename seconds, link seconds, replace seconds. Where the
// file system has no unnamed files, the link figure is the rename figure.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

struct File {
  std::string name;
  std::string bytes;
};

std::vector<File> ReadAll(const std::filesystem::path& folder) {
  std::vector<File> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files.push_back({entry.path().filename().string(),
                     {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}});
  }
  return files;
}

bool WriteWhole(const std::string& path, const std::string& bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0) return false;
  bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  return ::close(fd) == 0 && ok;
}

bool WriteByRename(const std::string& path, const std::string& content) {
  const std::string temporary = path + ".tmp";
  return WriteWhole(temporary, content) && std::rename(temporary.c_str(), path.c_str()) == 0;
}

// O_TMPFILE, then a link by descriptor (through /proc where the process may not link by an empty
// path): how the converter writes a file where nothing is at its name yet.
bool WriteByLink(const std::string& path, const std::string& bytes) {
  const std::string folder = std::filesystem::path(path).parent_path().string();
  int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY, 0666);
  if (fd < 0) return false;
  bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  ok = ok && (::linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0 ||
              ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0);
  return ::close(fd) == 0 && ok;
}

bool UnnamedFilesWork(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY, 0666);
  if (fd >= 0) ::close(fd);
  std::filesystem::remove_all(folder);
  return fd >= 0;
}

using WriteOne = bool (*)(const std::string&, const std::string&);

template <typename WriteOneFile>
void WriteEach(const std::vector<File>& files, const std::filesystem::path& folder,
               WriteOneFile write_one) {
  for (const File& file : files) {
    if (!write_one((folder / file.name).string(), file.bytes)) {
      std::fprintf(stderr, "tomil_io_floor: cannot write %s\n", file.name.c_str());
      std::exit(1);
    }
  }
}

// With earlier set, the folder first gets every file, untimed, so that each timed write replaces
// one.
double TimeWriting(const std::vector<File>& files, const std::filesystem::path& folder,
                   WriteOne write_one, bool earlier = false) {
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  if (earlier) WriteEach(files, folder, write_one);
  ::sync();  // the disk's work on earlier writes and removals is not this measurement's
  auto start = std::chrono::steady_clock::now();
  WriteEach(files, folder, write_one);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::filesystem::remove_all(folder);
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: tomil_io_floor OUTPUT_FOLDER SCRATCH_FOLDER\n");
    return 2;
  }
  const std::vector<File> files = ReadAll(argv[1]);
  std::size_t bytes = 0;
  for (const File& file : files) bytes += file.bytes.size();
  const std::filesystem::path scratch(argv[2]);

  const bool unnamed = UnnamedFilesWork(scratch / "probe");
  std::array<WriteOne, 3> modes = {WriteWhole, WriteByRename, unnamed ? WriteByLink : nullptr};
  std::array<double, 3> seconds = {};
  std::array<std::size_t, 3> order = {0, 1, 2};
  std::shuffle(order.begin(), order.end(), std::mt19937(std::random_device{}()));
  for (std::size_t mode : order) {
    if (modes[mode] != nullptr) seconds[mode] = TimeWriting(files, scratch / "mode", modes[mode]);
  }
  if (!unnamed) seconds[2] = seconds[1];
  double replaced = TimeWriting(files, scratch / "replaced", WriteByRename, true);
  std::printf("%zu %.1f %.3f %.3f %.3f %.3f\n", files.size(), static_cast<double>(bytes) / 1e6,
              seconds[0], seconds[1], seconds[2], replaced);
  return 0;
}

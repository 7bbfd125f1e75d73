// Faults of the disk while the summary, a person document or a picture is written, while the
// source is read or the output folder listed: the pass ends with an error naming the file or
// folder and the system's reason, and leaves no partial file, no temporary
// file and no open descriptor; the earlier file of that name, and of every name not yet written,
// stays exactly as it was.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "hostile/hostile_support.h"
#include "output/atomic_file.h"
#include "output/own_files.h"
#include "platform/platform.h"

namespace tomil::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

enum class Step { None, Create, Write, Close, Rename, ReadSource, ListFolder };

// The real file system, except that one step of the n-th file created fails, or reading the source
// after its first bytes, or listing a folder. The files are counted in the order the pass creates
// them; every file put in place is noted by name.
class FaultyFileSystem : public Env {
 public:
  FaultyFileSystem(int victim, Step step, int error)
      : victim_(victim), step_(step), error_(error) {}

  int OpenForReading(const std::string& path, platform::FileKind& kind) override {
    const int fd = Env::OpenForReading(path, kind);
    if (fd >= 0) source_fd_ = fd;
    return fd;
  }

  // The source gives its first bytes, then fails.
  long ReadAt(int fd, void* buffer, std::size_t size, std::uint64_t offset) override {
    if (fd != source_fd_ || step_ != Step::ReadSource) return Env::ReadAt(fd, buffer, size, offset);
    if (offset == 0) return Env::ReadAt(fd, buffer, std::min<std::size_t>(size, 64), offset);
    return Fail();
  }

  int ListFolder(const Folder& folder, std::vector<std::string>& names) override {
    return step_ == Step::ListFolder ? Fail() : Env::ListFolder(folder, names);
  }

  int CreateExclusive(const Folder& folder, const std::string& name) override {
    const int index = created_++;
    if (index == victim_ && step_ == Step::Create) return Fail();
    const int fd = Env::CreateExclusive(folder, name);
    if (fd >= 0) {
      file_of_fd_[fd] = index;
      file_of_temporary_[name] = index;
    }
    return fd;
  }

  int CreateUnnamed(const Folder& folder) override {
    const int index = created_++;
    if (index == victim_ && step_ == Step::Create) return Fail();
    const int fd = Env::CreateUnnamed(folder);
    if (fd >= 0) file_of_fd_[fd] = index;
    return fd;
  }

  // The victim takes half of what it is given, then the disk is full.
  long Write(int fd, const void* data, std::size_t size) override {
    if (!IsVictim(fd) || step_ != Step::Write) return Env::Write(fd, data, size);
    if (!wrote_part_ && size > 1) {
      wrote_part_ = true;
      return Env::Write(fd, data, size / 2);
    }
    return Fail();
  }

  // As with close(2), the descriptor is gone even when closing reports a failure.
  int Close(int fd) override {
    const bool victim = IsVictim(fd);
    file_of_fd_.erase(fd);
    const int result = Env::Close(fd);
    return victim && step_ == Step::Close ? Fail() : result;
  }

  int Rename(const Folder& folder, const std::string& from, const std::string& to) override {
    const int index = file_of_temporary_.at(from);
    return Place(index, to, [&] { return Env::Rename(folder, from, to); });
  }

  // An unnamed file is put in place by its link, unless it takes a temporary name first.
  int Link(int fd, const Folder& folder, const std::string& name) override {
    const int index = file_of_fd_.at(fd);
    if (IsTemporaryName(name)) {
      file_of_temporary_[name] = index;
      return Env::Link(fd, folder, name);
    }
    return Place(index, name, [&] { return Env::Link(fd, folder, name); });
  }

  // The names of the files, in the order they were created (as far as they were put in place),
  // but for the record of the run's files, written last.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& [index, name] : names_) {
      if (!IsRecordName(name)) names.push_back(name);
    }
    return names;
  }
  const std::set<std::string>& Placed() const { return placed_; }
  std::size_t OpenDescriptors() const { return file_of_fd_.size(); }

 private:
  template <typename PutInPlace>
  int Place(int index, const std::string& to, PutInPlace put_in_place) {
    names_[index] = to;
    if (index == victim_ && step_ == Step::Rename) return Fail();
    const int result = put_in_place();
    if (result == 0) placed_.insert(names_[index]);
    return result;
  }
  bool IsVictim(int fd) const {
    auto found = file_of_fd_.find(fd);
    return found != file_of_fd_.end() && found->second == victim_;
  }
  int Fail() {
    errno = error_;
    return -1;
  }

  int victim_;
  Step step_;
  int error_;
  int created_ = 0;
  int source_fd_ = -1;
  bool wrote_part_ = false;
  std::map<int, int> file_of_fd_;
  std::map<std::string, int> file_of_temporary_;
  std::map<int, std::string> names_;
  std::set<std::string> placed_;
};

// One person with a picture: the pass writes the picture, the person document and the summary.
constexpr const char* kSource =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<tomilrecord date=\"d\"><tree file=\"f\" root=\"1\"/><Pers><p id=\"1\"><name>Иван</name>"
    "<photo b64=\"T\">QUJDRA==</photo><file>a.jpg</file></p></Pers></tomilrecord>\n";

const std::vector<std::string> kTargets = {"p_a.jpg", "1.xml", "tree.xml"};

std::string Earlier(const std::string& name) { return "earlier " + name + " of a former run"; }

// The files a clean run writes, by name, and the order in which it creates them.
struct Reference {
  std::map<std::string, std::string> files;
  std::vector<std::string> order;
};

const Reference& CleanRun() {
  static const Reference reference = [] {
    ScratchDir root;
    const RunPaths paths(root.Path());
    fs::create_directory(paths.output);
    root.Write("tree.xml", kSource);
    FaultyFileSystem recorder(-1, Step::None, 0);
    Reference result;
    if (std::optional<std::string> error = Convert(paths, false, recorder)) {
      ADD_FAILURE() << *error;
    }
    result.order = recorder.Names();
    for (const std::string& name : kTargets) result.files[name] = ReadFile(paths.output / name);
    return result;
  }();
  return reference;
}

int PositionOf(const std::string& name) {
  const std::vector<std::string>& order = CleanRun().order;
  return static_cast<int>(std::find(order.begin(), order.end(), name) - order.begin());
}

struct DiskFault {
  std::string name;
  std::string victim;
  Step step;
  int error;
  std::string what;  // the failed step as the message says it
  bool persons;      // the file is the person's, and the message names the person
};

std::ostream& operator<<(std::ostream& out, const DiskFault& row) { return out << row.name; }

std::vector<DiskFault> DiskFaults() {
  std::vector<DiskFault> rows;
  const std::vector<std::pair<std::string, std::string>> victims = {
      {"Picture", "p_a.jpg"}, {"PersonDocument", "1.xml"}, {"Summary", "tree.xml"}};
  for (const auto& [label, victim] : victims) {
    // The summary is the whole run's file, no person's, and its messages say so.
    const bool persons = label != "Summary";
    const std::string file = persons ? "" : "the summary ";
    rows.push_back(
        {"CreateFailsFor" + label, victim, Step::Create, EACCES, "cannot create " + file, persons});
    rows.push_back({"DiskFullWhileWriting" + label, victim, Step::Write, ENOSPC,
                    "cannot write " + file, persons});
    rows.push_back(
        {"CloseFailsFor" + label, victim, Step::Close, EIO, "cannot write " + file, persons});
    rows.push_back(
        {"RenameFailsFor" + label, victim, Step::Rename, EXDEV, "cannot replace " + file, persons});
  }
  return rows;
}

class DiskFaultTest : public ::testing::TestWithParam<DiskFault> {};

TEST_P(DiskFaultTest, EndsWithAnErrorNamingTheFileAndLeavesEarlierFilesIntact) {
  const DiskFault& row = GetParam();
  ASSERT_THAT(CleanRun().order, ::testing::UnorderedElementsAreArray(kTargets));
  const int victim = PositionOf(row.victim);
  ScratchDir root;
  const RunPaths paths(root.Path());
  root.Write("tree.xml", kSource);
  for (const std::string& name : kTargets) root.Write("temp/" + name, Earlier(name));

  FaultyFileSystem faulty(victim, row.step, row.error);
  const std::optional<std::string> error = Convert(paths, false, faulty);

  ASSERT_TRUE(error.has_value()) << "the pass succeeded";
  const std::string person =
      "cannot convert " + paths.source.string() + ", person at position 0 (id \"1\"): ";
  EXPECT_EQ(*error, (row.persons ? person : "") + row.what + paths.Out(row.victim) + ": " +
                        platform::ErrorText(row.error));
  EXPECT_THAT(LeftTemporaries(paths.output), IsEmpty());
  EXPECT_EQ(faulty.OpenDescriptors(), 0u);
  for (const std::string& name : kTargets) {
    const bool written_before = PositionOf(name) < victim;
    EXPECT_EQ(ReadFile(paths.output / name),
              written_before ? CleanRun().files.at(name) : Earlier(name))
        << name;
    EXPECT_EQ(faulty.Placed().contains(name), written_before) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, DiskFaultTest, ::testing::ValuesIn(DiskFaults()),
                         [](const ::testing::TestParamInfo<DiskFault>& param) {
                           return param.param.name;
                         });

// The source cannot be read to its end, or the output folder cannot be listed: the pass ends before
// anything is written, naming the file or folder and the system's reason.
struct ReadFault {
  std::string name;
  Step step;
  int error;
  bool source;  // the source is named; otherwise the output folder
};

std::ostream& operator<<(std::ostream& out, const ReadFault& row) { return out << row.name; }

class ReadFaultTest : public ::testing::TestWithParam<ReadFault> {};

TEST_P(ReadFaultTest, EndsWithAnErrorNamingItAndWritesNothing) {
  const ReadFault& row = GetParam();
  ScratchDir root;
  const RunPaths paths(root.Path());
  // Large enough that the parse needs more than the first bytes.
  std::string source(kSource);
  source.insert(source.find("<Pers>"), "<!--" + std::string(4096, 'x') + "-->");
  root.Write("tree.xml", source);
  for (const std::string& name : kTargets) root.Write("temp/" + name, Earlier(name));
  const TreePicture before = PictureTree(root.Path());

  FaultyFileSystem faulty(-1, row.step, row.error);
  const std::optional<std::string> error = Convert(paths, false, faulty);

  ASSERT_TRUE(error.has_value()) << "the pass succeeded";
  EXPECT_THAT(*error, HasSubstr(row.source ? paths.source.string() : paths.output.string()));
  EXPECT_THAT(*error, HasSubstr(platform::ErrorText(row.error)));
  EXPECT_EQ(PictureTree(root.Path()), before);
  EXPECT_THAT(faulty.Placed(), IsEmpty());
  EXPECT_EQ(faulty.OpenDescriptors(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ReadFaultTest,
    ::testing::Values(ReadFault{"SourceReadFailsPartWay", Step::ReadSource, EIO, true},
                      ReadFault{"OutputFolderCannotBeListed", Step::ListFolder, EACCES, false}),
    [](const ::testing::TestParamInfo<ReadFault>& param) { return param.param.name; });

// A disk that takes small writes and is full for large ones: those of the summary's pieces alone,
// where every person document is small.
class FullForLargeWrites : public Env {
 public:
  static constexpr std::size_t kLarge = 128 << 10;

  long Write(int fd, const void* data, std::size_t size) override {
    if (size < kLarge) return Env::Write(fd, data, size);
    errno = ENOSPC;
    return -1;
  }
};

// The summary goes to the disk in pieces while the persons are converted: a piece that cannot be
// written is the summary's failure, not the failure of the person whose entry ended the piece, nor
// of the one at hand when it came to light. The earlier summary stays.
TEST(DiskFault, SummaryPieceThatCannotBeWrittenIsTheSummarysFailure) {
  ScratchDir root;
  const RunPaths paths(root.Path());
  std::string source = "<tomilrecord date=\"d\"><tree file=\"f\" root=\"1\"/><Pers>";
  // Enough persons for the summary to pass its first piece part-way, each document small.
  for (int id = 0; id < 400; ++id) {
    source += "<p id=\"" + std::to_string(id) + "\"><n>" + std::string(1000, 'x') + "</n></p>";
  }
  root.Write("tree.xml", source + "</Pers></tomilrecord>");
  root.Write("temp/tree.xml", Earlier("tree.xml"));

  FullForLargeWrites full;
  const std::optional<std::string> error = Convert(paths, false, full);

  EXPECT_EQ(error, "cannot write the summary " + paths.Out("tree.xml") + ": " +
                       platform::ErrorText(ENOSPC));
  EXPECT_EQ(ReadFile(paths.output / "tree.xml"), Earlier("tree.xml"));
  EXPECT_THAT(LeftTemporaries(paths.output), IsEmpty());
}

// A folder where a file must go: the file cannot be put in place, and the folder stays as it is.
TEST(DiskFault, FolderStandingWhereAFileMustBeWritten) {
  for (const std::string& target : kTargets) {
    SCOPED_TRACE(target);
    ScratchDir root;
    const RunPaths paths(root.Path());
    root.Write("tree.xml", kSource);
    root.Write("temp/" + target + "/kept.txt", "kept");

    const std::optional<std::string> error = Convert(paths);

    ASSERT_TRUE(error.has_value()) << "the pass succeeded";
    EXPECT_THAT(*error, HasSubstr(paths.Out(target) + ": " + platform::ErrorText(EISDIR)));
    EXPECT_EQ(ReadFile(paths.output / target / "kept.txt"), "kept");
    EXPECT_THAT(LeftTemporaries(paths.output), IsEmpty());
  }
}

// A link planted under an output name is replaced by the file; what it points to is not written.
TEST(DiskFault, LinkStandingWhereAFileMustBeWrittenIsReplacedNotFollowed) {
  ScratchDir root;
  const RunPaths paths(root.Path());
  root.Write("tree.xml", kSource);
  fs::create_directory(paths.output);
  for (const std::string& target : kTargets) {
    const std::string victim = root.Write("outside/" + target, "must stay");
    fs::create_symlink(victim, paths.output / target);
  }

  ASSERT_EQ(Convert(paths), std::nullopt);

  for (const std::string& target : kTargets) {
    EXPECT_FALSE(fs::is_symlink(paths.output / target)) << target;
    EXPECT_EQ(ReadFile(paths.output / target), CleanRun().files.at(target)) << target;
    EXPECT_EQ(ReadFile(root.Path() / "outside" / target), "must stay") << target;
  }
}

// The pass never makes the output folder: the first file fails, and nothing is made anywhere.
TEST(DiskFault, OutputFolderMissing) {
  ScratchDir root;
  const RunPaths paths(root.Path());
  root.Write("tree.xml", kSource);
  const TreePicture before = PictureTree(root.Path());

  const std::optional<std::string> error = Convert(paths);

  ASSERT_TRUE(error.has_value()) << "the pass succeeded";
  EXPECT_THAT(*error,
              HasSubstr(paths.Out(CleanRun().order.front()) + ": " + platform::ErrorText(ENOENT)));
  EXPECT_EQ(PictureTree(root.Path()), before);
}

}  // namespace
}  // namespace tomil::testing

// Person documents written by the pass's own thread while the output thread is behind: each is
// written without a name and its job only names it, in its turn, so that the disk goes through the
// same states as when the output thread writes every file itself.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "convert/conversion_fixture.h"

namespace tomil::testing {
namespace {

using ::testing::HasSubstr;

// The real file system, whose output thread is slow to name the first file until the pass's thread
// has written one itself; it notes every name put in place, in order, and can fail the pass's own
// first write (ENOSPC) or the naming of the first file the pass's thread wrote (EIO). Calls come
// from both threads at once.
class LaggingDisk : public Env {
 public:
  int CreateUnnamed(const Folder& folder) override {
    const int fd = Env::CreateUnnamed(folder);
    std::lock_guard lock(mutex_);
    if (fd >= 0 && std::this_thread::get_id() == pass_thread_) {
      written_here_.insert(fd);
      ++files_written_here;
      written_here_seen_.notify_all();
    }
    return fd;
  }

  long Write(int fd, const void* data, std::size_t size) override {
    {
      std::lock_guard lock(mutex_);
      if (fail_first_write_here && written_here_.count(fd) != 0 && !write_failed_) {
        write_failed_ = true;
        errno = ENOSPC;
        return -1;
      }
    }
    return Env::Write(fd, data, size);
  }

  int Close(int fd) override {
    {
      std::lock_guard lock(mutex_);
      written_here_.erase(fd);
    }
    return Env::Close(fd);
  }

  int Link(int fd, const Folder& folder, const std::string& name) override {
    std::unique_lock lock(mutex_);
    if (!waited_) {
      waited_ = true;
      written_here_seen_.wait_for(lock, std::chrono::seconds(20),
                                  [this] { return files_written_here > 0; });
    }
    if (fail_naming_here && written_here_.count(fd) != 0 && refused_name.empty()) {
      refused_name = name;
      errno = EIO;
      return -1;
    }
    const int result = Env::Link(fd, folder, name);
    if (result == 0) placed.push_back(name);
    return result;
  }

  int Rename(const Folder& folder, const std::string& from, const std::string& to) override {
    const int result = Env::Rename(folder, from, to);
    std::lock_guard lock(mutex_);
    if (result == 0) placed.push_back(to);
    return result;
  }

  bool fail_first_write_here = false;
  bool fail_naming_here = false;
  // Read once the pass is over.
  int files_written_here = 0;
  std::string refused_name;
  std::vector<std::string> placed;

 private:
  const std::thread::id pass_thread_ = std::this_thread::get_id();
  std::mutex mutex_;
  std::condition_variable written_here_seen_;
  std::set<int> written_here_;  // open files made by the pass's thread
  bool write_failed_ = false;
  bool waited_ = false;
};

// Enough persons that the queue falls behind while the output thread waits on the first name.
constexpr int kPersons = 300;

std::string Persons() {
  std::string persons;
  for (int id = 1; id <= kPersons; ++id) {
    const std::string number = std::to_string(id);
    persons += "<p id=\"" + number + "\"><name>Person " + number + "</name>";
    if (id > 1) persons += "<father f=\"" + std::to_string(id - 1) + "\"/>";
    persons += "</p>\n";
  }
  return persons;
}

class FilesWrittenHereTest : public ConversionTest {
 protected:
  // Only where the platform has files without a name (not on Windows) does the pass write any.
  void SetUp() override {
    const int probe = Env::Default().CreateUnnamed(Folder(state_.OutputDir));
    if (probe < 0) GTEST_SKIP() << "no files without a name here";
    Env::Default().Close(probe);
  }

  // Every output file's bytes, by name.
  std::map<std::string, std::string> Outputs() const {
    std::map<std::string, std::string> outputs;
    for (const std::string& name : OutputNames()) outputs[name] = OutputBytes(name);
    return outputs;
  }

  // The outputs of a pass through the plain file system, and an empty output folder again.
  std::map<std::string, std::string> Expected() {
    Convert(Persons());
    std::map<std::string, std::string> expected = Outputs();
    std::filesystem::remove_all(PathFromUtf8(state_.OutputDir));
    std::filesystem::create_directory(PathFromUtf8(state_.OutputDir));
    options_.System = &disk_;
    return expected;
  }

  LaggingDisk disk_;
};

TEST_F(FilesWrittenHereTest, DiskEndsAsWhenTheOutputThreadWritesEveryFile) {
  const std::map<std::string, std::string> expected = Expected();
  Convert(Persons());
  EXPECT_GT(disk_.files_written_here, 0);
  EXPECT_EQ(Outputs(), expected);
  // Named in the pass's order: the person documents one by one, the summary last.
  std::vector<std::string> order;
  for (int id = 1; id <= kPersons; ++id) order.push_back(std::to_string(id) + ".xml");
  order.push_back("tree.xml");
  std::erase_if(disk_.placed, [](const std::string& name) { return IsRecordName(name); });
  EXPECT_EQ(disk_.placed, order);
  ExpectRecordedStampsAreTheFiles();
}

TEST_F(FilesWrittenHereTest, FailedWriteHereLeavesTheFileToItsJob) {
  const std::map<std::string, std::string> expected = Expected();
  disk_.fail_first_write_here = true;
  Convert(Persons());
  EXPECT_EQ(Outputs(), expected);
}

// The job that names a file the pass's thread wrote fails as the job writing it would: the pass
// ends at that person, whose document and everything after it never appear.
TEST_F(FilesWrittenHereTest, FailedNamingEndsThePassAtThatPerson) {
  const std::map<std::string, std::string> expected = Expected();
  disk_.fail_naming_here = true;
  const std::string failure = ConvertFailure(Persons());
  ASSERT_FALSE(disk_.refused_name.empty());
  const int refused = std::stoi(disk_.refused_name);
  EXPECT_THAT(failure, HasSubstr(disk_.refused_name));
  EXPECT_THAT(failure, HasSubstr("position " + std::to_string(refused - 1) + " (id \"" +
                                 std::to_string(refused) + "\")"));
  std::map<std::string, std::string> before;
  for (int id = 1; id < refused; ++id) {
    const std::string name = std::to_string(id) + ".xml";
    before[name] = expected.at(name);
  }
  EXPECT_EQ(Outputs(), before);  // nothing after it, and no temporary file
}

}  // namespace
}  // namespace tomil::testing

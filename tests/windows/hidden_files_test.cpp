// The converter's own files in an output folder (the lock, the record) are hidden on Windows, as
// their leading dot hides them on Linux, so that Explorer shows the outputs alone; the outputs
// never are, whatever their names.
//
// Wine shows every file whose name starts with a dot as hidden unless its setting ShowDotFiles is
// "Y": these tests run in a Wine prefix of their own with that setting (see tests/CMakeLists.txt),
// and every one first checks that a dot-file of nobody's making shows there.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/utf8_path.h"
#include "output/output_folder_lock.h"
#include "output/output_record.h"
#include "output/own_files.h"
#include "platform/env.h"
#include "testing/scratch_dir.h"
#include "text/wide_text.h"

namespace tomil {
namespace {

namespace fs = std::filesystem;
using testing::ScratchDir;

bool IsHidden(const fs::path& file) {
  const DWORD attributes = GetFileAttributesW(file.wstring().c_str());
  EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES) << file;
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN) != 0;
}

// Starts the command-line program on the source in folder and waits for its end: its status.
DWORD RunCli(const fs::path& folder, const std::string& source) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  std::wstring line =
      L"\"" + fs::absolute(TOMIL_CLI_PATH).wstring() + L"\" --quiet " + Widen(source);
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      folder.wstring().c_str(), &startup, &process)) {
    ADD_FAILURE() << "cannot start " << TOMIL_CLI_PATH;
    return ~DWORD{0};
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  return status;
}

fs::path Made(const fs::path& folder) {
  fs::create_directory(folder);
  return folder;
}

class HiddenFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path plain = scratch_.Path() / ".plain";
    scratch_.Write(".plain", "anyone's");
    ASSERT_FALSE(IsHidden(plain)) << "a dot-file shows as hidden: under Wine these tests need a "
                                     "prefix whose ShowDotFiles is \"Y\"";
  }

  ScratchDir scratch_;
  const fs::path output_ = Made(scratch_.Path() / "temp");
  const Folder folder_{Utf8FromPath(output_) + "/"};
};

TEST_F(HiddenFilesTest, LockIsHiddenWhileTheRunHoldsIt) {
  const auto lock = OutputFolderLock::Take(Env::Default(), folder_);
  EXPECT_TRUE(IsHidden(output_ / kLockFileName));
}

void WriteRecord(const Folder& folder, const std::vector<std::string>& names) {
  OutputRecordWriter record(Env::Default(), folder, "tree.xml");
  for (const std::string& name : names) record.Add(name, {});
  record.Commit();
}

// Written anew, put over a hidden one, or left as it was since it held those lines already (one
// that an earlier version wrote, shown): each time it ends hidden.
TEST_F(HiddenFilesTest, RecordIsHiddenWrittenReplacedOrKept) {
  const fs::path record = output_ / RecordName("tree.xml");
  WriteRecord(folder_, {"1.xml"});
  EXPECT_TRUE(IsHidden(record));
  WriteRecord(folder_, {"1.xml", "2.xml"});
  EXPECT_EQ(ReadOutputRecord(Env::Default(), folder_, RecordName("tree.xml")).files.size(), 2u);
  EXPECT_TRUE(IsHidden(record));
  ASSERT_TRUE(SetFileAttributesW(record.wstring().c_str(), FILE_ATTRIBUTE_NORMAL));
  WriteRecord(folder_, {"1.xml", "2.xml"});
  EXPECT_TRUE(IsHidden(record));
}

// A source whose name starts with a dot gives a summary whose name does: it is an output all the
// same, and shows.
TEST_F(HiddenFilesTest, ConversionHidesItsRecordAndNoOutput) {
  scratch_.Write(".family.xml",
                 "<tomilrecord date=\"d\"><tree file=\"f\" root=\"1\"/><Pers><p id=\"1\">"
                 "<photo b64=\"T\">QUJD</photo><file>a.jpg</file></p></Pers></tomilrecord>");
  ASSERT_EQ(RunCli(scratch_.Path(), ".family.xml"), 0u);
  std::vector<std::string> hidden;
  std::vector<std::string> shown;
  for (const fs::directory_entry& file : fs::directory_iterator(output_)) {
    (IsHidden(file.path()) ? hidden : shown).push_back(Utf8FromPath(file.path().filename()));
  }
  EXPECT_THAT(hidden, ::testing::ElementsAre(RecordName(".family.xml")));
  EXPECT_THAT(shown, ::testing::UnorderedElementsAre(".family.xml", "1.xml", "p_a.jpg"));
}

}  // namespace
}  // namespace tomil

// The Windows platform layer: files replaced in one step, Cyrillic names, the path limit.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <cctype>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/utf8_path.h"
#include "output/atomic_file.h"
#include "platform/platform.h"
#include "platform/windows_errors.h"
#include "testing/held_file.h"
#include "testing/scratch_dir.h"
#include "testing/short_names_windows.h"
#include "xml/xml_document.h"

namespace tomil {
namespace {

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::ReadFile;
using testing::ScratchDir;
using ::testing::ThrowsMessage;
using testing::WriteFileAt;

std::vector<std::string> Names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(Utf8FromPath(entry.path().filename()));
  }
  return names;
}

TEST(WindowsPlatformTest, ReplacesAnExistingFileInOneStep) {
  ScratchDir dir;
  const std::string target = dir.Write("7.xml", "old and longer");
  WriteFileAt(Env::Default(), target, "new");
  EXPECT_EQ(ReadFile(PathFromUtf8(target)), "new");
  EXPECT_THAT(Names(dir.Path()), ElementsAre("7.xml"));  // no temporary file left
}

// Names that differ in case only are one file on Windows; a re-run that changes only the case of a
// name leaves the file under the new spelling, as on Linux, whether its bytes changed or not.
TEST(WindowsPlatformTest, RerunLeavesTheFileUnderTheNewSpelling) {
  for (const char* bytes : {"same", "other"}) {
    ScratchDir dir;
    dir.Write("A.xml", "same");
    WriteFileAt(Env::Default(), dir.File("a.xml"), bytes);
    EXPECT_THAT(Names(dir.Path()), ElementsAre("a.xml")) << bytes;
    EXPECT_EQ(ReadFile(dir.Path() / "a.xml"), bytes);
  }
}

TEST(WindowsPlatformTest, ReplacingAFolderFailsAndKeepsIt) {
  ScratchDir dir;
  std::filesystem::create_directory(dir.Path() / "7.xml");
  EXPECT_THAT([&] { WriteFileAt(Env::Default(), dir.File("7.xml"), "new"); },
              ThrowsMessage<FileError>(AllOf(HasSubstr("cannot replace"), HasSubstr("7.xml"))));
  EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "7.xml"));
  EXPECT_THAT(Names(dir.Path()), ElementsAre("7.xml"));
}

TEST(WindowsPlatformTest, CyrillicNamesAreWrittenAndReadAsTheyAre) {
  ScratchDir dir;
  const std::string folder = dir.Dir() + "Семёновы/";
  std::filesystem::create_directory(PathFromUtf8(folder));
  WriteFileAt(Env::Default(), folder + "p_фото №1.jpg", "JPEG");
  dir.Write("Семёновы/древо.xml", "<?xml version=\"1.0\"?><r>ё</r>");

  EXPECT_THAT(Names(PathFromUtf8(folder)), ElementsAre("p_фото №1.jpg", "древо.xml"));
  EXPECT_EQ(ReadFile(PathFromUtf8(folder + "p_фото №1.jpg")), "JPEG");
  XmlDocument document;
  document.OpenFile(folder + "древо.xml");
  EXPECT_EQ(document.TopNodes().At(0).ReadText(), "ё");
}

TEST(WindowsPlatformTest, MissingSourceIsReportedWithItsCyrillicName) {
  ScratchDir dir;
  const std::string path = dir.File("нет.xml");
  XmlDocument document;
  EXPECT_THAT([&] { document.OpenFile(path); },
              ThrowsMessage<XmlError>(AllOf(HasSubstr(path), HasSubstr("no such file or folder"))));
}

// A path of exactly length characters (UTF-16 code units) in dir, whose last name starts with
// Cyrillic letters: each is one character, though two bytes in UTF-8. (Few enough of them that the
// name stays within the 255 bytes of the Linux file system under Wine.)
std::string PathOfLength(const ScratchDir& dir, std::size_t length) {
  const std::size_t folder = Utf8FromPath(std::filesystem::absolute(dir.Path())).size() + 1;
  std::string name;
  for (std::size_t i = folder; i < length; ++i) name += i < folder + 30 ? "ж" : "n";
  return dir.File(name);
}

TEST(WindowsPlatformTest, PathsUpTo259CharactersAreWritten) {
  ScratchDir dir;
  const std::string path = PathOfLength(dir, 259);
  WriteFileAt(Env::Default(), path, "x");
  EXPECT_EQ(ReadFile(PathFromUtf8(path)), "x");
}

TEST(WindowsPlatformTest, LongerPathsAreRefusedBeforeAnythingIsCreated) {
  ScratchDir dir;
  const std::string path = PathOfLength(dir, 260);
  EXPECT_THAT([&] { WriteFileAt(Env::Default(), path, "x"); },
              ThrowsMessage<FileError>(AllOf(HasSubstr(path), HasSubstr("259 characters"))));
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

// A path written with "\\?\" is taken at its length, far past 259 characters.
TEST(WindowsPlatformTest, VerbatimPathsLongerThan259CharactersAreWritten) {
  ScratchDir dir;
  const std::string folder = dir.File(std::string(150, 'd'));
  std::filesystem::create_directory(PathFromUtf8(folder));
  const std::string path = folder + "\\" + std::string(150, 'n') + ".xml";
  ASSERT_GT(path.size(), 300u);
  WriteFileAt(Env::Default(), "\\\\?\\" + path, "x");
  EXPECT_EQ(ReadFile(PathFromUtf8(path)), "x");
  EXPECT_THAT([&] { WriteFileAt(Env::Default(), path, "y"); },
              ThrowsMessage<FileError>(HasSubstr("259 characters")));
}

// Windows drops the dots and blanks that end a name, and tells no case apart: such names are one
// file, whichever way they are written.
TEST(WindowsPlatformTest, NamesAreComparedAsWindowsResolvesThem) {
  const std::string here = Utf8FromPath(std::filesystem::current_path());
  const struct {
    std::string a;
    std::string b;
    bool same;
  } cases[] = {
      {"x.xml", "X.XML", true},
      {"x.xml", "x.xml ", true},
      {"x.xml", "x.xml. .", true},
      {"temp\\x.xml", "temp/X.xml ", true},
      {"temp\\x.xml", "temp.\\x.xml", true},
      {"temp\\x.xml", "temp \\x.xml", true},
      {"temp\\x.xml", here + "\\temp\\x.xml", true},
      {"temp\\x.xml", "temp\\sub\\..\\x.xml", true},
      {"temp\\x.xml", "temp\\.\\x.xml", true},
      {"x.xml", "y.xml", false},
      {"x.xml", "x .xml", false},
      {"x.xml", "x.xml.xml", false},
      {"temp\\x.xml", "tmp\\x.xml", false},
      // Taken as written: the trailing dot stays; the prefix names no other file.
      {"\\\\?\\C:\\temp\\x.xml", "C:\\TEMP\\x.xml ", true},
      {"\\\\?\\UNC\\host\\share\\x.xml", "\\\\host\\share\\x.xml", true},
      {"\\\\?\\C:\\temp\\x.xml", "\\\\?\\C:\\TEMP\\X.XML", true},
      {"\\\\?\\C:\\temp\\x.xml", "\\\\?\\C:\\temp\\x.xml.", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::SameFileName(c.a, c.b), c.same) << c.a << " | " << c.b;
    EXPECT_EQ(platform::FileNameKey(c.a) == platform::FileNameKey(c.b), c.same)
        << c.a << " | " << c.b;
  }
}

// Another program holds the file open and shares it with no one: reading and replacing it fail,
// saying why, and the file stays as it is.
// A Windows failure reads as the same failure reads on POSIX; one that no errno value stands for
// in the system's own words on one line, not as an input/output error.
TEST(WindowsPlatformTest, WindowsErrorsReadAsOnPosixOrInTheSystemsWords) {
  const struct {
    DWORD error;
    const char* text;
  } cases[] = {
      {ERROR_FILE_NOT_FOUND, "no such file or folder"},
      {ERROR_PATH_NOT_FOUND, "no such file or folder"},
      {ERROR_ACCESS_DENIED, "permission denied"},
      {ERROR_WRITE_PROTECT, "the file system is read-only"},
      {ERROR_SHARING_VIOLATION, "in use by another program"},
      {ERROR_DISK_FULL, "no space left on the disk"},
      {1295, "the disk quota is exceeded"},  // ERROR_DISK_QUOTA_EXCEEDED
      {ERROR_FILE_TOO_LARGE, "the file is too large"},
      {ERROR_FILENAME_EXCED_RANGE, "the name is too long"},
      {ERROR_TOO_MANY_OPEN_FILES, "too many open files"},
      {ERROR_CRC, "input/output error"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::ErrorText(platform::ErrnoOfWindowsError(c.error)), c.text) << c.error;
  }
  const std::string not_ready = platform::ErrorText(platform::ErrnoOfWindowsError(ERROR_NOT_READY));
  EXPECT_THAT(not_ready, HasSubstr("ready"));
  EXPECT_THAT(not_ready, Not(HasSubstr("\n")));
  EXPECT_EQ(platform::WindowsErrorText(ENOENT), "");
}

TEST(WindowsPlatformTest, FileHeldByAnotherProgramIsSaidToBeInUse) {
  ScratchDir dir;
  const std::string path = dir.Write("tree.xml", "<r/>");
  HANDLE held = CreateFileW(PathFromUtf8(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);

  XmlDocument document;
  EXPECT_THAT(
      [&] { document.OpenFile(path); },
      ThrowsMessage<XmlError>(HasSubstr("cannot read " + path + ": in use by another program")));
  EXPECT_THAT(
      [&] { WriteFileAt(Env::Default(), path, "<new/>"); },
      ThrowsMessage<FileError>(AllOf(HasSubstr(path), HasSubstr(": in use by another program"))));

  CloseHandle(held);
  EXPECT_EQ(ReadFile(PathFromUtf8(path)), "<r/>");
  EXPECT_THAT(Names(dir.Path()), ElementsAre("tree.xml"));
}

// A name in the form of a short name names the file whose short name it is, in any case; for a "~"
// name that names no file, and for any other name, there is no other name to find.
TEST(WindowsPlatformTest, ShortNamesLeadToTheLongNamesOfTheirFiles) {
  ScratchDir dir;
  for (const char* name : {"photo of grandpa.jpg", "фото деда.jpg"}) {
    dir.Write(name, "x");
    const std::string short_name = testing::ShortNameOf(dir.File(name));
    ASSERT_THAT(short_name, HasSubstr("~")) << name;
    EXPECT_TRUE(platform::MayBeShortName(short_name));
    EXPECT_EQ(platform::LongName(dir.File(short_name)), std::optional<std::string>(name));
    std::string lower = short_name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(platform::LongName(dir.File(lower)), std::optional<std::string>(name));
    EXPECT_FALSE(platform::MayBeShortName(name));
    EXPECT_EQ(platform::LongName(dir.File(name)), std::nullopt);
  }
  EXPECT_EQ(platform::LongName(dir.File("NO~SUCH.JPG")), std::nullopt);
  // Names not of the short form are what they say, and need no look.
  for (const char* name : {"P_PHOTO~1.JPG", "PH~1.JPEG", "PH~1 .JPG", "PH~1.A.JPG", "PHOTO.JPG"}) {
    EXPECT_FALSE(platform::MayBeShortName(name)) << name;
  }
  for (const char* name : {"PHOTOO~1.JPG", "p_a~1", "ФОТО~1.JPG", "~"}) {
    EXPECT_TRUE(platform::MayBeShortName(name)) << name;
  }
  dir.Write("a~b.jpg", "x");
  EXPECT_EQ(platform::LongName(dir.File("A~B.JPG")), std::optional<std::string>("a~b.jpg"));
}

TEST(WindowsPlatformTest, ErrorsReadAsOnOtherPlatforms) {
  ScratchDir dir;
  const std::string target = dir.File("missing/7.xml");
  EXPECT_THAT([&] { WriteFileAt(Env::Default(), target, "x"); },
              ThrowsMessage<FileError>(AllOf(HasSubstr("cannot create " + target),
                                             HasSubstr("no such file or folder"))));
}

// The output folder is held for the run: nobody can rename or remove it meanwhile, so that its
// path leads to the folder the run took for as long as the run goes on.
TEST(WindowsPlatformTest, HeldFolderCannotBeRenamedOrRemovedUntilLetGo) {
  ScratchDir dir;
  const std::filesystem::path temp = dir.Path() / "temp";
  const std::filesystem::path moved = dir.Path() / "moved";
  std::filesystem::create_directory(temp);
  {
    const Folder folder(Utf8FromPath(temp));
    ASSERT_TRUE(folder.IsOpen());
    EXPECT_FALSE(MoveFileExW(temp.c_str(), moved.c_str(), 0));
    EXPECT_FALSE(RemoveDirectoryW(temp.c_str()));
    WriteFileAt(Env::Default(), Utf8FromPath(temp / "7.xml"), "x");
    EXPECT_TRUE(std::filesystem::exists(temp / "7.xml"));
  }
  EXPECT_TRUE(MoveFileExW(temp.c_str(), moved.c_str(), 0));
}

}  // namespace
}  // namespace tomil

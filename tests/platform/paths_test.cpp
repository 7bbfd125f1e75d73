// The folder and file-name parts of a path, split at the platform's last folder delimiter, and a
// name joined to a folder.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace tomil::platform {
namespace {

TEST(PathPartsTest, SplitsAtTheLastFolderDelimiter) {
  struct Case {
    std::string_view path;
    std::string_view folder;
    std::string_view file;
  };
  const Case rows[] = {
      {"/a/b/x.xml", "/a/b/", "x.xml"},
      {"x.xml", "", "x.xml"},
      {"a/", "a/", ""},
      {"/", "/", ""},
      {"", "", ""},
#ifdef _WIN32
      {R"(C:\A\x.xml)", R"(C:\A\)", "x.xml"},
      {"C:x.xml", "C:", "x.xml"},
      {R"(a/b\x.xml)", R"(a/b\)", "x.xml"},
#else
      {R"(a\b:x.xml)", "", R"(a\b:x.xml)"},
#endif
  };
  for (const Case& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(FolderPartLength(row.path), row.folder.size());
    EXPECT_EQ(FolderPart(row.path), row.folder);
    EXPECT_EQ(FileNamePart(row.path), row.file);
  }
}

// A separator only where the folder does not already end with a delimiter: every output's path is
// made this way, from folders given with and without one.
TEST(PathPartsTest, JoinsANameToAFolderWithOneDelimiter) {
  const std::string separator(1, FolderSeparator());
  EXPECT_EQ(JoinPath("temp", "1.xml"), "temp" + separator + "1.xml");
  EXPECT_EQ(JoinPath("temp/", "1.xml"), "temp/1.xml");
  EXPECT_EQ(JoinPath("", "1.xml"), "1.xml");
  EXPECT_EQ(JoinPath("/", "1.xml"), "/1.xml");
#ifdef _WIN32
  EXPECT_EQ(JoinPath(R"(C:\temp\)", "1.xml"), R"(C:\temp\1.xml)");
  EXPECT_EQ(JoinPath(R"(C:\temp)", "1.xml"), R"(C:\temp\1.xml)");
  EXPECT_EQ(JoinPath("C:/temp/", "1.xml"), "C:/temp/1.xml");
  EXPECT_EQ(JoinPath("C:", "1.xml"), "C:1.xml");
#endif
}

}  // namespace
}  // namespace tomil::platform

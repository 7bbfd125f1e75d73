// The folder and file-name parts of a path, split at the platform's last folder delimiter.

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tomil::platform

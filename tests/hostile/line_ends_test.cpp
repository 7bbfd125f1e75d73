// An export made on Windows ends its lines with CR LF. Converted, it gives exactly the files that
// the same export with LF line ends gives: blanks before a line end are kept either way, texts of
// white space alone are dropped either way, and Base64 text decodes to the same pictures (long
// enough to be read again from the source, with its CR LF line ends, when they are decoded).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "hostile/hostile_support.h"

namespace tomil::testing {
namespace {

namespace fs = std::filesystem;

std::map<std::string, std::string> ConvertGenerated(const fs::path& root, const char* line_ends) {
  fs::create_directories(root / "temp");
  const std::string command = "python3 '" TOMIL_SOURCE_DIR
                              "/tools/generate_tree.py' --quiet --persons 300 --seed 31 "
                              "--picture-share 0.3 --picture-bytes 6000 " +
                              std::string(line_ends) + " --output '" +
                              (root / "tree.xml").string() + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  const RunPaths paths(root);
  EXPECT_EQ(Convert(paths), std::nullopt);
  std::map<std::string, std::string> files;
  for (const std::string& name : FileNames(paths.output))
    files[name] = ReadFile(paths.output / name);
  return files;
}

TEST(LineEnds, CrLfExportConvertsExactlyAsItsLfTwin) {
  ScratchDir lf;
  ScratchDir crlf;
  const auto from_lf = ConvertGenerated(lf.Path(), "");
  const auto from_crlf = ConvertGenerated(crlf.Path(), "--crlf");

  ASSERT_GT(from_lf.size(), 300u);
  EXPECT_NE(ReadFile(crlf.Path() / "tree.xml").find("\r\n"), std::string::npos);
  EXPECT_EQ(from_crlf, from_lf);
}

}  // namespace
}  // namespace tomil::testing

// The window program's arguments on Windows come from the command line the system reports, split
// by the converter's own rule: a real process is started with a command line of the test's making.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "testing/process_windows.h"
#include "text/wide_text.h"

namespace tomil {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Starts the echoing program with the arguments part of a command line and returns the lines it
// printed.
std::vector<std::string> ArgumentsOf(const std::string& arguments) {
  const testing::ProcessOutcome outcome = testing::RunProcess(
      Widen("\"" TOMIL_ECHO_ARGUMENTS_PATH "\" " + arguments), {}, testing::ErrorsTo::TheTest);
  EXPECT_TRUE(outcome.started);
  const std::string& output = outcome.output;
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; (end = output.find('\n', start)) != std::string::npos;
       start = end + 1) {
    lines.push_back(output.substr(start, end - start));
  }
  return lines;
}

TEST(WindowsCommandLineTest, ItemsAreSplitByTheConvertersRule) {
  EXPECT_THAT(ArgumentsOf("data\\family.xml"), ElementsAre("data\\family.xml"));
  EXPECT_THAT(ArgumentsOf("\"data\\my tree.xml\" x"), ElementsAre("data\\my tree.xml", "x"));
  EXPECT_THAT(ArgumentsOf("my tree.xml"), ElementsAre("my", "tree.xml"));
  EXPECT_THAT(ArgumentsOf("a\"b c\"d \"open end"), ElementsAre("ab cd", "open end"));
}

TEST(WindowsCommandLineTest, EmptyQuotedItemsAreNotCounted) {
  EXPECT_THAT(ArgumentsOf("\"\" family.xml \"\""), ElementsAre("family.xml"));
  EXPECT_THAT(ArgumentsOf(""), IsEmpty());
}

TEST(WindowsCommandLineTest, CyrillicArrivesAsUtf8) {
  EXPECT_THAT(ArgumentsOf("данные\\Семёновы.xml 2"), ElementsAre("данные\\Семёновы.xml", "2"));
}

}  // namespace
}  // namespace tomil

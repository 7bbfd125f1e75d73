// The command-line program in a terminal (a pseudo-terminal): its progress line and how the line
// ends, as a user sees them.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/scratch_dir.h"

namespace tomil {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;
using testing::ScratchDir;

// Runs the built program as a child process on a pseudo-terminal and checks what a user would see
// there. A test sets up a scratch folder with a source and an output folder, then calls
// RunInTerminal, which gathers the output until the terminal closes and only then collects the
// exit status. Tests that look at a rewritten line pass it through LastDrawn to get the text drawn
// last. A status of -1 means that the child could not be started or did not exit by itself.
struct TerminalOutcome {
  int status = -1;
  std::string screen;  // everything the program wrote, line ends as "\n"
};

// Runs the program in folder with standard output and standard error on a new terminal.
TerminalOutcome RunInTerminal(std::vector<std::string> arguments,
                              const std::filesystem::path& folder) {
  // The argument list points into program and arguments, so both must stay unchanged until the
  // child has started; execv also needs the null pointer at the end.
  std::string program = TOMIL_CLI_PATH;
  std::vector<char*> argv{program.data()};
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const std::string where = folder.string();

  int terminal = -1;
  const pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
  if (child == 0) {
    // execv returns only when it fails. The child then leaves through _exit, which skips the exit
    // handlers it inherited from the test program.
    if (::chdir(where.c_str()) == 0) ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  TerminalOutcome outcome;
  if (child < 0) return outcome;
  char buffer[4096];
  for (;;) {
    // The output is read to its end before the wait: a child blocked on a full terminal buffer
    // would never exit.
    const ssize_t got = ::read(terminal, buffer, sizeof buffer);
    if (got > 0) {
      outcome.screen.append(buffer, static_cast<std::size_t>(got));
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // EIO once the program has ended
    }
  }
  ::close(terminal);
  int status = 0;
  ::waitpid(child, &status, 0);
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // The terminal turns every "\n" into "\r\n".
  for (std::size_t at; (at = outcome.screen.find("\r\n")) != std::string::npos;)
    outcome.screen.erase(at, 1);
  return outcome;
}

// What stays on the screen of a line rewritten with "\r": the last text written over it.
std::string LastDrawn(const std::string& line) { return line.substr(line.rfind('\r') + 1); }

// Person 2 has no coordinates, so --placed skips it; person 3 brings the one picture.
constexpr const char* kThreePersons =
    "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
    "<tomilrecord date=\"d\"><tree file=\"f\" root=\"1\"/><Pers>"
    "<p id=\"1\" x1=\"3\"><name>a</name></p><p id=\"2\"><name>b</name></p>"
    "<p id=\"3\" x1=\"5\"><photo b64=\"T\">QUJD</photo><file>c.jpg</file></p>"
    "</Pers></tomilrecord>";

TEST(CommandLineInTerminal, ShowsTheReadingAndEndsWithOneSummaryLine) {
  ScratchDir dir;
  dir.Write("tree.xml", kThreePersons);
  std::filesystem::create_directory(dir.Path() / "out");

  TerminalOutcome outcome =
      RunInTerminal({"--placed", "--output-dir", "out", "tree.xml"}, dir.Path());

  ASSERT_EQ(outcome.status, 0) << outcome.screen;
  EXPECT_THAT(outcome.screen, HasSubstr("\rreading tree.xml: "));
  EXPECT_THAT(outcome.screen, EndsWith("\n"));
  const std::string last = outcome.screen.substr(0, outcome.screen.size() - 1);
  // With no other line end in the output, the reading, the positions and the summary were all
  // drawn on the same line.
  EXPECT_EQ(last.find('\n'), std::string::npos) << "one line: " << outcome.screen;
  // The 4 files are 2 persons, 1 picture and the summary document, all new in an empty folder. The
  // blanks allowed at the end cover what a longer line left behind.
  EXPECT_THAT(LastDrawn(last),
              MatchesRegex("done: 2 persons converted, 1 skipped, 1 picture, 4 files in out/ "
                           "\\(4 written anew, 0 unchanged\\) in [0-9]+\\.[0-9] s *"));
}

TEST(CommandLineInTerminal, FailureMessageStartsOnALineOfItsOwnBelowThePosition) {
  ScratchDir dir;
  dir.Write("data/tree.xml",
            "<tomilrecord date=\"d\"><tree file=\"f\" root=\"1\"/><Pers>"
            "<p id=\"1\"/><p id=\"2\" x1=\"not a number\"/></Pers></tomilrecord>");
  std::filesystem::create_directory(dir.Path() / "data/temp");

  TerminalOutcome outcome = RunInTerminal({"data/tree.xml"}, dir.Path());

  EXPECT_EQ(outcome.status, 1);
  // Standard output and standard error share the terminal, so the text before the message is what
  // the progress display wrote.
  const std::size_t error = outcome.screen.find("tomilconv-cli: error: ");
  ASSERT_NE(error, std::string::npos) << outcome.screen;
  ASSERT_GT(error, 0u);
  EXPECT_EQ(outcome.screen[error - 1], '\n');
  EXPECT_THAT(LastDrawn(outcome.screen.substr(0, error - 1)),
              MatchesRegex("position 1 of 2 \\(50 %\\) *"));
  // The message counts from 0 as the display does, so both name the second person as position 1.
  EXPECT_THAT(outcome.screen.substr(error), HasSubstr("position 1 (id \"2\")"));
}

TEST(CommandLineInTerminal, QuietShowsNothing) {
  ScratchDir dir;
  dir.Write("data/tree.xml", kThreePersons);
  std::filesystem::create_directory(dir.Path() / "data/temp");

  TerminalOutcome outcome = RunInTerminal({"--quiet", "data/tree.xml"}, dir.Path());

  EXPECT_EQ(outcome.status, 0);
  EXPECT_THAT(outcome.screen, IsEmpty());
}

}  // namespace
}  // namespace tomil

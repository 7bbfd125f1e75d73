// The command-line program as a script sees it: exit status, standard error, files written.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/utf8_path.h"
#include "output/output_folder_lock.h"
#include "output/own_files.h"
#include "platform/platform.h"
#include "testing/scratch_dir.h"
#include "testing/waiting_fifo.h"

namespace tomil {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using testing::ReadFile;
using testing::ScratchDir;
using ::testing::StartsWith;

struct Outcome {
  int status = -1;
  std::string output;  // standard output
  std::string errors;  // standard error
};

// Runs the program with the arguments (already quoted for the shell) in folder, in the language
// that the locale variables in language (such as "LANG=ru_RU.UTF-8") choose; in English unless
// told. before is shell text that goes before the program's start (a limit set, another user to
// run as).
Outcome RunCli(const std::string& arguments, const std::filesystem::path& folder,
               const std::string& language = "LC_ALL=C", const std::string& before = "") {
  const std::filesystem::path errors = folder / "stderr.txt";
  const std::string command = "cd '" + folder.string() + "' && " + before +
                              "env -u LANGUAGE -u LC_ALL -u LC_MESSAGES -u LANG " + language + " " +
                              TOMIL_CLI_PATH + " " + arguments + " 2>'" + errors.string() +
                              "' </dev/null";
  Outcome outcome;
  FILE* pipe = ::popen(command.c_str(), "r");
  std::array<char, 4096> buffer;
  while (std::size_t got = std::fread(buffer.data(), 1, buffer.size(), pipe)) {
    outcome.output.append(buffer.data(), got);
  }
  int status = ::pclose(pipe);
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  outcome.errors = ReadFile(errors);
  std::filesystem::remove(errors);
  return outcome;
}

constexpr const char* kTwoPersons =
    "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
    "<tomilrecord date=\"d\"><tree file=\"f\" root=\"1\"/><Pers>"
    "<p id=\"1\" x1=\"3\"><name>a</name></p><p id=\"2\"><name>b</name></p>"
    "</Pers></tomilrecord>";

TEST(CommandLine, ConvertsIntoTempBesideTheSourceAndExitsZero) {
  ScratchDir dir;
  dir.Write("data/tree.xml", kTwoPersons);
  std::filesystem::create_directory(dir.Path() / "data/temp");

  Outcome outcome = RunCli("data/tree.xml", dir.Path());

  EXPECT_EQ(outcome.status, 0) << outcome.errors;
  EXPECT_THAT(outcome.errors, IsEmpty()) << "no progress when standard error is no terminal";
  EXPECT_THAT(ReadFile(dir.Path() / "data/temp/tree.xml"), HasSubstr("<r id=\"2\""));
  EXPECT_TRUE(std::filesystem::exists(dir.Path() / "data/temp/1.xml"));
  EXPECT_TRUE(std::filesystem::exists(dir.Path() / "data/temp/2.xml"));
}

TEST(CommandLine, PlacedSelectsPersonsWithX1AndOutputDirRedirects) {
  ScratchDir dir;
  dir.Write("tree.xml", kTwoPersons);
  std::filesystem::create_directory(dir.Path() / "out");

  Outcome outcome = RunCli("--placed --output-dir out tree.xml", dir.Path());

  ASSERT_EQ(outcome.status, 0) << outcome.errors;
  EXPECT_TRUE(std::filesystem::exists(dir.Path() / "out/1.xml"));
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "out/2.xml"));
  EXPECT_THAT(ReadFile(dir.Path() / "out/tree.xml"), Not(HasSubstr("id=\"2\"")));
}

std::size_t Lines(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

TEST(CommandLine, FailureExitsOneWithOneMessageNamingTheFileAndPerson) {
  ScratchDir dir;
  dir.Write("tree.xml",
            "<?xml version=\"1.0\"?><tomilrecord date=\"d\"><tree file=\"f\" root=\"1\"/><Pers>"
            "<p id=\"1\"/><p id=\"2\" x1=\"left\"/></Pers></tomilrecord>");
  std::filesystem::create_directory(dir.Path() / "temp");

  Outcome outcome = RunCli("tree.xml", dir.Path());

  EXPECT_EQ(outcome.status, 1);
  EXPECT_THAT(outcome.errors, StartsWith("tomilconv-cli: error: cannot convert tree.xml, "));
  EXPECT_THAT(outcome.errors, HasSubstr("position 1 (id \"2\")"));
  EXPECT_EQ(Lines(outcome.errors), 1u);
}

TEST(CommandLine, MissingSourceExitsOne) {
  ScratchDir dir;
  std::filesystem::create_directory(dir.Path() / "temp");
  Outcome outcome = RunCli("nowhere.xml", dir.Path());
  EXPECT_EQ(outcome.status, 1);
  EXPECT_THAT(outcome.errors, HasSubstr("nowhere.xml"));
}

// A FIFO as the source is refused at once, as is anything else that is no regular file: reading
// it would wait for a writer. The folder is left as it was, without the lock.
TEST(CommandLine, FifoAsTheSourceIsRefusedAtOnce) {
  ScratchDir dir;
  std::filesystem::create_directory(dir.Path() / "temp");
  const testing::WaitingFifo fifo(dir.Path() / "fifo.xml");
  ASSERT_TRUE(fifo.Made());

  Outcome outcome = RunCli("fifo.xml", dir.Path());

  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.errors,
            "tomilconv-cli: error: cannot read fifo.xml: it is not a regular file (a FIFO)\n");
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path() / "temp"));
}

// A folder that cannot take the outputs is reported before the source is read (the default one,
// temp beside the export, saying to make it): the source here is not even XML, and a parse would
// have said so first.
TEST(CommandLine, UnusableOutputFolderIsReportedBeforeTheSourceIsRead) {
  ScratchDir dir;
  dir.Write("tree.xml", "<not xml");
  dir.Write("file", "");
  const struct {
    const char* arguments;
    const char* message;
  } cases[] = {
      {"tree.xml",
       "cannot write into temp/: the folder does not exist; create a folder \"temp\" beside the "
       "export tree.xml and run again"},
      {"--output-dir missing tree.xml", "cannot write into missing/: the folder does not exist"},
      {"--output-dir file tree.xml", "cannot write into file/: it is not a folder"},
  };
  for (const auto& unusable : cases) {
    Outcome outcome = RunCli(unusable.arguments, dir.Path());
    EXPECT_EQ(outcome.status, 1) << unusable.arguments;
    EXPECT_EQ(outcome.errors, "tomilconv-cli: error: " + std::string(unusable.message) + "\n");
  }
}

// A folder that is there but cannot be written into is refused as well, with the words that the
// window uses once it has read the source (WindowRunTest). Root writes into any folder, so root
// runs the program as the user nobody.
TEST(CommandLine, OutputFolderThatCannotBeWrittenIntoIsRefused) {
  ScratchDir dir;
  dir.Write("tree.xml", kTwoPersons);
  std::filesystem::create_directory(dir.Path() / "temp");
  std::filesystem::permissions(dir.Path(), std::filesystem::perms(0755));
  std::filesystem::permissions(dir.Path() / "temp", std::filesystem::perms(0555));
  std::string before;
  if (::geteuid() == 0) {
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr || std::system("setpriv --version >/dev/null 2>&1") != 0) {
      GTEST_SKIP() << "root writes into any folder, and to run as another user takes a user "
                      "\"nobody\" and setpriv";
    }
    before = "setpriv --reuid=" + std::to_string(nobody->pw_uid) +
             " --regid=" + std::to_string(nobody->pw_gid) + " --clear-groups ";
  }

  Outcome outcome = RunCli("tree.xml", dir.Path(), "LC_ALL=C", before);

  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.errors, "tomilconv-cli: error: cannot write into temp/: " +
                                std::string(platform::ErrorText(EACCES)) + "\n");
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path() / "temp"));
}

// Beyond the file-size limit (ulimit -f) a write fails like any other, with EFBIG: told, and
// cleaned up, the lock and every temporary file gone, instead of the process ending by SIGXFSZ.
TEST(CommandLine, FileSizeLimitIsAnOrdinaryWriteError) {
  ScratchDir dir;
  // A picture of 96 KB; the limit, 64 blocks of the shell's 512 bytes, is 32 KB.
  std::string picture;
  for (int k = 0; k < 32 << 10; ++k) picture += "QUJD";
  dir.Write("tree.xml",
            "<tomilrecord date=\"d\"><tree file=\"f\" root=\"1\"/><Pers><p id=\"1\">"
            "<photo b64=\"T\">" +
                picture + "</photo><file>big.jpg</file></p></Pers></tomilrecord>");
  std::filesystem::create_directory(dir.Path() / "temp");

  Outcome outcome = RunCli("tree.xml", dir.Path(), "LC_ALL=C", "ulimit -f 64 && ");

  EXPECT_EQ(outcome.status, 1) << "-1: ended by a signal";
  EXPECT_THAT(outcome.errors, StartsWith("tomilconv-cli: error: cannot convert tree.xml"));
  EXPECT_THAT(outcome.errors,
              HasSubstr("temp/p_big.jpg: " + std::string(platform::ErrorText(EFBIG)) + "\n"));
  EXPECT_EQ(Lines(outcome.errors), 1u);
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path() / "temp")) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".tomilconv"))
        << entry.path() << " is left";
  }
}

// A summary path that the system cannot take is refused before the source is read (it could not
// even be opened here), not when the summary is written after every person's document.
TEST(CommandLine, SummaryPathTheSystemCannotTakeIsRefusedBeforeTheSourceIsRead) {
  ScratchDir dir;
  std::filesystem::create_directory(dir.Path() / "temp");
  const std::string name = std::string(252, 'n') + ".xml";

  Outcome outcome = RunCli(name, dir.Path());

  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.errors, "tomilconv-cli: error: cannot write temp/" + name +
                                ": the file name is longer than 255 bytes\n");
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path() / "temp"));
}

// Each usage error in our own words, naming the option or argument at fault as written.
TEST(CommandLine, UsageErrorsExitTwoWithOneLineNamingTheFault) {
  const struct {
    const char* arguments;
    const char* problem;
  } cases[] = {
      {"", "SOURCE is missing: name the export to convert"},
      {"--no-such-option tree.xml", "unknown option --no-such-option"},
      {"-qx tree.xml", "unknown option -x"},
      {"tree.xml b.xml c.xml", "unexpected argument b.xml: one export is converted at a time"},
      {"-- tree.xml -b.xml", "unexpected argument -b.xml: one export is converted at a time"},
      {"''", "SOURCE: must not be empty"},
      {"--output-dir '' tree.xml", "--output-dir: must not be empty"},
      {"tree.xml --output-dir", "--output-dir needs a value"},
      {"--placed=1 tree.xml", "--placed takes no value"},
      {"--dry-run tree.xml", "--dry-run works only together with --prune"},
  };
  ScratchDir dir;
  for (const auto& c : cases) {
    Outcome outcome = RunCli(c.arguments, dir.Path());
    EXPECT_EQ(outcome.status, 2) << c.arguments;
    EXPECT_EQ(outcome.errors, std::string("tomilconv-cli: usage error: ") + c.problem +
                                  " (see tomilconv-cli --help)\n")
        << c.arguments;
  }
}

// A source "1.xml" and a person "1": the person's document would replace the summary. The pass
// ends at that person, naming both, and replaces nothing.
TEST(CommandLine, PersonDocumentThatWouldReplaceTheSummaryEndsThePass) {
  ScratchDir dir;
  dir.Write("1.xml", kTwoPersons);
  dir.Write("temp/1.xml", "earlier summary");

  Outcome outcome = RunCli("1.xml", dir.Path());

  EXPECT_EQ(outcome.status, 1);
  EXPECT_THAT(outcome.errors, HasSubstr("position 0 (id \"1\")"));
  EXPECT_THAT(outcome.errors,
              HasSubstr("cannot write temp/1.xml: the summary of 1.xml goes there"));
  EXPECT_EQ(ReadFile(dir.Path() / "temp/1.xml"), "earlier summary");
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "temp/2.xml"));
}

// A second run into a folder that a run holds fails at once and touches nothing there.
TEST(CommandLine, SecondRunIntoAHeldFolderFailsAtOnce) {
  ScratchDir dir;
  dir.Write("tree.xml", kTwoPersons);
  std::filesystem::create_directory(dir.Path() / "temp");
  {
    const Folder folder(Utf8FromPath(dir.Path() / "temp"));
    const auto held = OutputFolderLock::Take(Env::Default(), folder);

    Outcome outcome = RunCli("tree.xml", dir.Path());

    EXPECT_EQ(outcome.status, 1);
    EXPECT_THAT(outcome.errors, HasSubstr("temp/: another conversion is writing there"));
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "temp/1.xml"));
  }
  EXPECT_EQ(RunCli("tree.xml", dir.Path()).status, 0) << "the folder is free again";
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "temp" / kLockFileName));
}

constexpr const char* kOnePerson =
    "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
    "<tomilrecord date=\"d\"><tree file=\"f\" root=\"1\"/><Pers>"
    "<p id=\"1\" x1=\"3\"><name>a</name></p></Pers></tomilrecord>";

// Persons 1 and 2, person 2 with a picture; the same tree after person 2 was deleted.
constexpr const char* kWithPersonTwo =
    "<tomilrecord date=\"d\"><tree file=\"f\" root=\"1\"/><Pers>"
    "<p id=\"1\"><name>a</name></p>"
    "<p id=\"2\"><photo b64=\"T\">QUJD</photo><file>gone.jpg</file></p>"
    "</Pers></tomilrecord>";

std::vector<std::string> NamesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(".tomilconv-record-")) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A folder shared by the user's own files and a second export: --prune removes only what earlier
// runs of this export recorded and this run did not write; --dry-run lists the same.
TEST(CommandLine, PruneRemovesOnlyTheRecordedOutputsOfTheSameExport) {
  ScratchDir dir;
  for (const char* name : {"notes.xml", "p_holiday.jpg", "settings.xml", "sub/3.xml"})
    dir.Write(std::string("out/") + name, "the user's");
  dir.Write("other.xml",
            "<tomilrecord date=\"d\"><tree file=\"f\" root=\"1\"/><Pers>"
            "<p id=\"9\"/></Pers></tomilrecord>");
  ASSERT_EQ(RunCli("--output-dir out other.xml", dir.Path()).status, 0);
  dir.Write("tree.xml", kWithPersonTwo);
  ASSERT_EQ(RunCli("--output-dir out tree.xml", dir.Path()).status, 0);
  dir.Write("tree.xml", kOnePerson);

  Outcome dry = RunCli("--prune --dry-run --output-dir out tree.xml", dir.Path());
  EXPECT_EQ(dry.status, 0) << dry.errors;
  EXPECT_EQ(dry.output, "would remove out/2.xml\nwould remove out/p_gone.jpg\n");
  EXPECT_TRUE(std::filesystem::exists(dir.Path() / "out/2.xml"));

  Outcome pruned = RunCli("--prune --output-dir out tree.xml", dir.Path());
  EXPECT_EQ(pruned.status, 0) << pruned.errors;
  EXPECT_EQ(pruned.output, "removed out/2.xml\nremoved out/p_gone.jpg\n");
  EXPECT_THAT(NamesIn(dir.Path() / "out"),
              ::testing::ElementsAre("1.xml", "9.xml", "notes.xml", "other.xml", "p_holiday.jpg",
                                     "settings.xml", "sub", "tree.xml"));
  // The record now names only what is there: nothing is left to prune.
  EXPECT_THAT(RunCli("--prune --output-dir out tree.xml", dir.Path()).output, IsEmpty());
}

// Without a record of this export in the folder, nothing is pruned, and the program says so.
TEST(CommandLine, PruneWithoutARecordRemovesNothing) {
  ScratchDir dir;
  dir.Write("tree.xml", kWithPersonTwo);
  std::filesystem::create_directory(dir.Path() / "first");
  ASSERT_EQ(RunCli("--output-dir first tree.xml", dir.Path()).status, 0);
  dir.Write("tree.xml", kOnePerson);
  dir.Write("second/2.xml", "x");

  Outcome other_folder = RunCli("--prune --output-dir second tree.xml", dir.Path());
  EXPECT_EQ(other_folder.status, 0) << other_folder.errors;
  EXPECT_THAT(other_folder.output, IsEmpty());
  EXPECT_THAT(other_folder.errors, HasSubstr("nothing to prune: second/ held no record"));
  EXPECT_TRUE(std::filesystem::exists(dir.Path() / "second/2.xml"));
  EXPECT_TRUE(std::filesystem::exists(dir.Path() / "first/2.xml"));
}

// A record is only ever a list of files in its folder: one that names a path out of the folder,
// a folder, a link or the converter's own files is damaged as a whole, and removes nothing.
TEST(CommandLine, PruneNeverFollowsARecordOutOfItsFiles) {
  ScratchDir dir;
  dir.Write("tree.xml", kOnePerson);
  std::filesystem::create_directory(dir.Path() / "temp");
  ASSERT_EQ(RunCli("tree.xml", dir.Path()).status, 0);
  dir.Write("outside.xml", "x");
  dir.Write("temp/sub/2.xml", "x");
  std::filesystem::create_symlink("../outside.xml", dir.Path() / "temp/link.xml");
  std::filesystem::path record;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path() / "temp")) {
    if (entry.path().filename().string().starts_with(".tomilconv-record-")) record = entry.path();
  }
  ASSERT_FALSE(record.empty()) << "a successful run leaves its record";
  std::ofstream(record, std::ios::app) << "../outside.xml\n"
                                       << "sub\n"
                                       << "sub/2.xml\n"
                                       << "link.xml\n"
                                       << ".tomilconv.lock\n";

  Outcome pruned = RunCli("--prune tree.xml", dir.Path());
  EXPECT_EQ(pruned.status, 3) << pruned.errors;
  EXPECT_THAT(pruned.output, IsEmpty());
  EXPECT_THAT(pruned.errors, HasSubstr("holds a line that names no file of its folder; nothing it "
                                       "names is pruned"));
  EXPECT_TRUE(std::filesystem::exists(dir.Path() / "outside.xml"));
  EXPECT_TRUE(std::filesystem::exists(dir.Path() / "temp/sub/2.xml"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.Path() / "temp/link.xml"));
}

TEST(CommandLine, NothingIsPrunedAfterAFailureOrListedWhenQuiet) {
  ScratchDir dir;
  dir.Write("tree.xml", kWithPersonTwo);
  std::filesystem::create_directory(dir.Path() / "temp");
  ASSERT_EQ(RunCli("tree.xml", dir.Path()).status, 0);
  dir.Write("tree.xml",
            "<tomilrecord date=\"d\"><tree file=\"f\" root=\"1\"/><Pers><p/></Pers></tomilrecord>");
  EXPECT_EQ(RunCli("--prune tree.xml", dir.Path()).status, 1);
  EXPECT_TRUE(std::filesystem::exists(dir.Path() / "temp/2.xml"));

  dir.Write("tree.xml", kOnePerson);
  Outcome quiet = RunCli("--prune --quiet tree.xml", dir.Path());
  EXPECT_EQ(quiet.status, 0) << quiet.errors;
  EXPECT_THAT(quiet.output, IsEmpty());
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "temp/2.xml"));
}

// The prune list is what a script reads: written nowhere, it is an error (status 3: the conversion
// itself is complete), and the run leaves neither its lock nor a temporary file.
TEST(CommandLine, PruneListThatCannotBeWrittenIsAnError) {
  for (const char* redirect : {">/dev/full", ">&-"}) {
    ScratchDir dir;
    dir.Write("tree.xml", kWithPersonTwo);
    std::filesystem::create_directory(dir.Path() / "temp");
    ASSERT_EQ(RunCli("tree.xml", dir.Path()).status, 0);
    dir.Write("tree.xml", kOnePerson);

    Outcome outcome = RunCli(std::string("--prune tree.xml ") + redirect, dir.Path());

    EXPECT_EQ(outcome.status, 3) << redirect;
    EXPECT_THAT(outcome.errors, HasSubstr("cannot write the list of pruned files")) << redirect;
    EXPECT_THAT(NamesIn(dir.Path() / "temp"),
                ::testing::ElementsAre("1.xml", "p_gone.jpg", "tree.xml"))
        << redirect << ": a file is removed, then listed; the run stops where the list fails, "
        << "and leaves neither lock nor temporary file";
  }
}

// A reader that went away before the list: EPIPE, not death by SIGPIPE with the lock left behind.
TEST(CommandLine, PruneListIntoAClosedPipeIsAnError) {
  ScratchDir dir;
  dir.Write("tree.xml", kWithPersonTwo);
  std::filesystem::create_directory(dir.Path() / "temp");
  ASSERT_EQ(RunCli("tree.xml", dir.Path()).status, 0);
  dir.Write("tree.xml", kOnePerson);

  // The pipe's reader is gone before the program starts: a deterministic broken pipe.
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);
  const std::string command = "cd '" + dir.Path().string() + "' && " + TOMIL_CLI_PATH +
                              " --prune --dry-run tree.xml 2>/dev/null >&" + std::to_string(fds[1]);
  const int status = std::system(command.c_str());
  ::close(fds[1]);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "temp" / kLockFileName));
}

// Empty values and values for flags are mistakes of the caller, never read as something else.
TEST(CommandLine, EmptyOrStrayValuesAreUsageErrors) {
  for (const char* arguments :
       {"--output-dir= other tree.xml", "--output-dir='' tree.xml", "--prune= tree.xml",
        "--quiet=x tree.xml", "--strict=1 tree.xml", "'' "}) {
    ScratchDir dir;
    dir.Write("tree.xml", kOnePerson);
    std::filesystem::create_directory(dir.Path() / "other");
    std::filesystem::create_directory(dir.Path() / "temp");

    Outcome outcome = RunCli(arguments, dir.Path());

    EXPECT_EQ(outcome.status, 2) << arguments;
    EXPECT_THAT(outcome.errors, StartsWith("tomilconv-cli: usage error: ")) << arguments;
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path() / "other")) << arguments;
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path() / "temp")) << arguments;
  }
}

// Two persons with one id: a warning line that names the file and both persons; with --strict the
// first clash fails the run before the file is written.
TEST(CommandLine, ClashesAreWarnedOrWithStrictRefused) {
  ScratchDir dir;
  dir.Write("tree.xml",
            "<tomilrecord date=\"d\"><tree file=\"f\" root=\"1\"/><Pers>"
            "<p id=\"1\"><name>a</name></p><p id=\"1\"><name>b</name></p></Pers></tomilrecord>");
  std::filesystem::create_directory(dir.Path() / "temp");

  Outcome warned = RunCli("tree.xml", dir.Path());
  EXPECT_EQ(warned.status, 0) << warned.errors;
  EXPECT_EQ(warned.errors,
            "tomilconv-cli: warning: temp/1.xml: the document of person 1 (id \"1\") replaces "
            "the document of person 0 (id \"1\")\n");
  EXPECT_THAT(ReadFile(dir.Path() / "temp/1.xml"), HasSubstr("<name>b</name>"));

  std::filesystem::remove_all(dir.Path() / "temp");
  std::filesystem::create_directory(dir.Path() / "temp");
  Outcome strict = RunCli("--strict tree.xml", dir.Path());
  EXPECT_EQ(strict.status, 1);
  EXPECT_THAT(strict.errors, HasSubstr("position 1 (id \"1\")"));
  EXPECT_THAT(strict.errors, Not(HasSubstr("warning")));
  EXPECT_THAT(ReadFile(dir.Path() / "temp/1.xml"), HasSubstr("<name>a</name>"));
}

TEST(CommandLine, HelpAndVersionExitZero) {
  ScratchDir dir;
  Outcome help = RunCli("--help", dir.Path());
  EXPECT_EQ(help.status, 0);
  EXPECT_THAT(help.output, HasSubstr("--output-dir"));
  EXPECT_THAT(help.output, HasSubstr("--placed"));
  EXPECT_THAT(help.output, HasSubstr("128 + N"));
  EXPECT_THAT(help.output, HasSubstr("fails at once"));
  EXPECT_THAT(help.output, HasSubstr("--strict"));
  EXPECT_THAT(help.output, HasSubstr("  3 "));

  Outcome version = RunCli("--version", dir.Path());
  EXPECT_EQ(version.status, 0);
  EXPECT_THAT(version.output, HasSubstr("tomilconv-cli 1.2.2"));
}

// The locale's variables choose the language of the messages, as for any program, and nothing
// else: the same source converts into the same files in either language.
TEST(CommandLine, MessagesFollowTheUsersLanguage) {
  const struct {
    const char* variables;
    bool russian;
  } cases[] = {
      {"LANG=ru_RU.UTF-8", true},
      {"LANG=C.UTF-8", false},
      {"LANG=C.UTF-8 LC_MESSAGES=ru_RU.UTF-8", true},
      {"LANG=ru_RU.UTF-8 LC_ALL=C.UTF-8", false},
      {"LANG=ru_RU.UTF-8 LANGUAGE=en", false},
  };
  ASSERT_EQ(std::system("locale -a | grep -qiE '^ru_RU\\.utf-?8$'"), 0)
      << "the locale ru_RU.UTF-8 is missing: scripts/install-deps makes it";
  ScratchDir dir;
  std::filesystem::create_directory(dir.Path() / "temp");
  dir.Write("tree.xml", kTwoPersons);
  ASSERT_EQ(RunCli("--placed tree.xml", dir.Path()).status, 0);
  const std::string summary = ReadFile(dir.Path() / "temp/tree.xml");
  const std::string person = ReadFile(dir.Path() / "temp/1.xml");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.variables);
    const Outcome missing = RunCli("nowhere.xml", dir.Path(), c.variables);
    EXPECT_EQ(missing.status, 1);
    EXPECT_THAT(missing.errors,
                StartsWith(c.russian ? "tomilconv-cli: ошибка: "
                                     : "tomilconv-cli: error: cannot read nowhere.xml: "));
    EXPECT_THAT(missing.errors, HasSubstr("nowhere.xml"));
    const Outcome usage = RunCli("--no-such-option tree.xml", dir.Path(), c.variables);
    EXPECT_EQ(usage.status, 2);
    EXPECT_THAT(usage.errors, StartsWith(c.russian ? "tomilconv-cli: ошибка в командной строке: "
                                                   : "tomilconv-cli: usage error: "));
    const Outcome help = RunCli("--help", dir.Path(), c.variables);
    EXPECT_THAT(help.output, HasSubstr(c.russian ? "Выгрузка родословного древа (XML)"
                                                 : "The exported family tree (XML)"));

    std::filesystem::remove_all(dir.Path() / "temp");
    std::filesystem::create_directory(dir.Path() / "temp");
    const Outcome converted = RunCli("--placed tree.xml", dir.Path(), c.variables);
    EXPECT_EQ(converted.status, 0) << converted.errors;
    EXPECT_EQ(ReadFile(dir.Path() / "temp/tree.xml"), summary);
    EXPECT_EQ(ReadFile(dir.Path() / "temp/1.xml"), person);
  }
}

// The messages people meet most come out whole in the user's language: the system's failure, the
// usage error and the parse error each in a sentence of ours, with no English left inside.
TEST(CommandLine, MessagesAreWholeInTheUsersLanguage) {
  const struct {
    const char* arguments;
    int status;
    const char* english;
    const char* russian;
  } cases[] = {
      {"nowhere.xml", 1, "error: cannot read nowhere.xml: no such file or folder",
       "ошибка: не удалось прочитать nowhere.xml: нет такого файла или папки"},
      {"folder", 1, "error: cannot read folder: it is a folder",
       "ошибка: не удалось прочитать folder: это папка"},
      {"--no-such-option tree.xml", 2,
       "usage error: unknown option --no-such-option (see tomilconv-cli --help)",
       "ошибка в командной строке: неизвестный параметр --no-such-option (см. tomilconv-cli "
       "--help)"},
      {"", 2,
       "usage error: SOURCE is missing: name the export to convert (see tomilconv-cli --help)",
       "ошибка в командной строке: не указан SOURCE: укажите выгрузку, которую нужно "
       "преобразовать (см. tomilconv-cli --help)"},
      {"tree.xml more.xml", 2,
       "usage error: unexpected argument more.xml: one export is converted at a time (see "
       "tomilconv-cli --help)",
       "ошибка в командной строке: лишний аргумент more.xml: за один запуск преобразуется одна "
       "выгрузка (см. tomilconv-cli --help)"},
      {"unsupported.xml", 1,
       "error: cannot read unsupported.xml: line 1, column 41: its encoding x-unknown is not "
       "supported",
       "ошибка: не удалось прочитать unsupported.xml: строка 1, столбец 41: кодировка x-unknown не "
       "поддерживается"},
      {"cut.xml", 1,
       "error: cannot read cut.xml: line 2, column 10: the document ends before the element <p> of "
       "line 2 is closed",
       "ошибка: не удалось прочитать cut.xml: строка 2, столбец 10: документ обрывается до "
       "закрытия элемента <p> из строки 2"},
      {"mismatch.xml", 1,
       "error: cannot read mismatch.xml: line 2, column 21: the element <Pers> of line 2 is closed "
       "by </tomilrecord>",
       "ошибка: не удалось прочитать mismatch.xml: строка 2, столбец 21: элемент <Pers> из строки "
       "2 закрыт тегом </tomilrecord>"},
  };
  const struct {
    const char* variables;
    bool russian;
  } languages[] = {
      {"LANG=ru_RU.UTF-8", true},
      {"LANG=C.UTF-8", false},
      {"LANG=ru_RU.UTF-8 LANGUAGE=en", false},
  };
  ScratchDir dir;
  std::filesystem::create_directory(dir.Path() / "temp");
  std::filesystem::create_directory(dir.Path() / "folder");
  dir.Write("tree.xml", kTwoPersons);
  dir.Write("unsupported.xml", "<?xml version=\"1.0\" encoding=\"x-unknown\"?>\n<tomilrecord/>");
  dir.Write("cut.xml", "<tomilrecord date=\"d\">\n<Pers><p>");
  dir.Write("mismatch.xml", "<tomilrecord date=\"d\">\n<Pers></tomilrecord>");
  for (const auto& language : languages) {
    for (const auto& c : cases) {
      const Outcome outcome = RunCli(c.arguments, dir.Path(), language.variables);
      EXPECT_EQ(outcome.status, c.status) << language.variables << " " << c.arguments;
      EXPECT_EQ(outcome.errors,
                std::string("tomilconv-cli: ") + (language.russian ? c.russian : c.english) + "\n")
          << language.variables;
    }
  }
}

// Ctrl-C while a long --prune removes files stops it at the next file: the rest stay, the record
// still names them, and the exit status is that of the signal. The signal comes while the program
// waits to write its list into a full pipe, so that it surely comes part-way.
TEST(CommandLine, CtrlCDuringPruneStopsItAndTheRecordKeepsTheRest) {
  ScratchDir dir;
  std::filesystem::create_directory(dir.Path() / "temp");
  constexpr int kStale = 5000;
  std::string persons = "<p id=\"0\"/>";
  for (int k = 1; k <= kStale; ++k) persons += "<p id=\"" + std::to_string(k) + "\"/>";
  const std::string start = "<tomilrecord date=\"d\"><tree file=\"f\" root=\"1\"/><Pers>";
  dir.Write("tree.xml", start + persons + "</Pers></tomilrecord>");
  ASSERT_EQ(RunCli("tree.xml", dir.Path()).status, 0);
  dir.Write("tree.xml", start + "<p id=\"0\"/></Pers></tomilrecord>");

  int list[2];
  ASSERT_EQ(::pipe(list), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(list[1], STDOUT_FILENO);
    ::close(list[0]);
    if (::chdir(dir.Path().c_str()) == 0) {
      ::execl(TOMIL_CLI_PATH, "tomilconv-cli", "--prune", "tree.xml", nullptr);
    }
    ::_exit(127);
  }
  ::close(list[1]);
  int queued = 0;
  while (queued < 60000 && ::waitpid(child, nullptr, WNOHANG) == 0) {
    ::usleep(2000);
    ASSERT_EQ(::ioctl(list[0], FIONREAD, &queued), 0);
  }
  ::kill(child, SIGINT);
  std::string output;
  std::array<char, 4096> buffer;
  for (long got; (got = ::read(list[0], buffer.data(), buffer.size())) > 0;) {
    output.append(buffer.data(), static_cast<std::size_t>(got));
  }
  ::close(list[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);

  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGINT);
  const auto removed = std::count(output.begin(), output.end(), '\n');
  EXPECT_GT(removed, 0);
  EXPECT_LT(removed, kStale);
  const Outcome rest = RunCli("--prune tree.xml", dir.Path());
  EXPECT_EQ(rest.status, 0) << rest.errors;
  EXPECT_EQ(removed + std::count(rest.output.begin(), rest.output.end(), '\n'), kStale);
}

}  // namespace
}  // namespace tomil

// The window's run sequence without any window: what it asks of the controls, in which order, and
// what a real pass leaves on disk. Both windows (Qt and Win32) drive exactly this.

#include "app/window_run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/program_title.h"
#include "app/window_sources.h"
#include "base/errors.h"
#include "output/own_files.h"
#include "platform/platform.h"
#include "testing/scratch_dir.h"

namespace tomil {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::kFailsAtSecond;
using testing::kThreePersons;
using testing::ScratchDir;

// Controls that write down what they are asked to do. The buttons call their handlers, as a real
// click does; a report is read at once. The test's thread plays the window's: it takes the pass's
// news when woken. A held pass waits at its first news until it is let go, so that a test can act
// while the pass surely runs.
class FakeControls : public WindowControls {
 public:
  void ShowPaths(const std::string& source, const std::string& summary) override {
    log.push_back("paths " + source + " | " + summary);
  }
  void ShowPosition(std::size_t position) override {
    log.push_back("position " + std::to_string(position));
  }
  void SetBusyCursor(bool busy) override { log.push_back(busy ? "busy on" : "busy off"); }
  void PressButton1() override {
    log.push_back("Button1");
    run->Button1Click();
  }
  void PressButton2() override {
    log.push_back("Button2");
    run->Button2Click();
  }
  void Close() override { log.push_back("close"); }
  void ReportFailure(const std::string& message) override {
    log.push_back("report");
    reports.push_back(message);
  }
  void TakePendingInput() override { log.push_back("input taken"); }

  // The pass's thread.
  void WakeWindowThread() override {
    std::unique_lock lock(mutex_);
    woken_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return !hold_; });
  }

  void HoldPass() { hold_ = true; }
  void LetPassGo() {
    const std::lock_guard lock(mutex_);
    hold_ = false;
    changed_.notify_all();
  }
  // Waits until the pass has news; false when none comes in a minute.
  bool WaitForNews() {
    std::unique_lock lock(mutex_);
    const bool woken = changed_.wait_for(lock, std::chrono::minutes(1), [this] { return woken_; });
    woken_ = false;
    return woken;
  }

  WindowRun* run = nullptr;
  std::vector<std::string> log;
  std::vector<std::string> reports;

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool woken_ = false;
  bool hold_ = false;
};

// The program as it is installed: bin/tomilconv, the source in data/ beside bin/, and the output
// folder data/temp/ ready.
class RunLayout {
 public:
  // The first argument is taken as it is, so it is written with the platform's delimiter.
  static constexpr const char* kSource =
      kNativePathStyle == PathStyle::Windows ? "data\\family.xml" : "data/family.xml";

  explicit RunLayout(std::string_view source) {
    dir_.Write(kSource, source);
    std::filesystem::create_directories(dir_.Path() / "data" / "temp");
  }

  WindowStart Start(std::vector<std::string> arguments = {kSource}) const {
    const std::string program = Program();
    return WindowStart{[program] { return program; }, std::move(arguments)};
  }

  void ReplaceSource(std::string_view source) const { dir_.Write(kSource, source); }
  std::string PathsShown() const {
    const RunPaths paths = ResolveRunPaths(Program(), kSource);
    return "paths " + paths.SourcePath + " | " + paths.SummaryPath;
  }
  bool Written(std::string_view name) const {
    return std::filesystem::exists(dir_.Path() / "data" / "temp" / name);
  }
  std::string OutputDir() const { return ResolveRunPaths(Program(), kSource).OutputDir; }
  bool OutputFolderEmpty() const {
    return std::filesystem::is_empty(dir_.Path() / "data" / "temp");
  }
  void WriteOutput(std::string_view name, std::string_view bytes) const {
    dir_.Write("data/temp/" + std::string(name), bytes);
  }
  std::string Output(std::string_view name) const {
    return testing::ReadFile(dir_.Path() / "data" / "temp" / name);
  }
  // The names in the output folder but the lock's, which a run leaves there.
  std::vector<std::string> OutputNames() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.Path() / "data" / "temp")) {
      const std::string name = entry.path().filename().string();
      if (name != kLockFileName) names.push_back(name);
    }
    return names;
  }

 private:
  std::string Program() const {
    return dir_.File(kNativePathStyle == PathStyle::Windows ? "bin\\tomilconv" : "bin/tomilconv");
  }

  ScratchDir dir_;
};

// A run wired to fake controls, as a window wires it to its own.
struct Window {
  explicit Window(WindowStart start) : run(std::move(start), controls) { controls.run = &run; }

  // Takes the pass's news, as the window's thread does, until the pass has ended.
  void TakeNewsUntilThePassEnds() {
    while (run.PassRunning()) {
      ASSERT_TRUE(controls.WaitForNews());
      run.TakePassNews();
    }
  }

  FakeControls controls;
  WindowRun run;
};

TEST(WindowRunTest, FirstActivationShowsThePathsConvertsAndCloses) {
  RunLayout layout(kThreePersons);
  Window window(layout.Start());

  window.run.FormActivate();
  window.TakeNewsUntilThePassEnds();

  EXPECT_THAT(window.controls.log,
              ElementsAre(layout.PathsShown(), "Button1", "busy on", "position 0", "position 1",
                          "position 2", "busy off", "Button2", "close"));
  for (const char* name : {"1.xml", "2.xml", "3.xml", "family.xml"}) {
    EXPECT_TRUE(layout.Written(name)) << name;
  }
  EXPECT_EQ(window.run.ExitStatus(), 0);
}

TEST(WindowRunTest, TwoArgumentsConvertOnlyPlacedPersonsButShowEveryPosition) {
  RunLayout layout(kThreePersons);
  Window window(layout.Start({RunLayout::kSource, "placed"}));

  window.run.FormActivate();
  window.TakeNewsUntilThePassEnds();

  EXPECT_THAT(window.controls.log,
              ElementsAre(layout.PathsShown(), "Button1", "busy on", "position 0", "position 1",
                          "position 2", "busy off", "Button2", "close"));
  EXPECT_TRUE(layout.Written("1.xml"));
  EXPECT_FALSE(layout.Written("2.xml"));
  EXPECT_TRUE(layout.Written("3.xml"));
  EXPECT_TRUE(layout.Written("family.xml"));
}

TEST(WindowRunTest, NoSourcePathFinishesAtOnceAndCloses) {
  // A program path without a folder and no argument leave nothing to convert.
  Window window(WindowStart{[] { return std::string("tomilconv"); }, {}});

  window.run.FormActivate();
  window.TakeNewsUntilThePassEnds();

  ASSERT_FALSE(window.controls.log.empty());
  EXPECT_THAT(std::vector(window.controls.log.begin() + 1, window.controls.log.end()),
              ElementsAre("Button1", "Button2", "close"));
  EXPECT_THAT(window.controls.log.front(), ::testing::StartsWith("paths  | "));
}

// Input that came during the pass is taken before the report, so that none of it answers the
// report; closing the window then ends the program with status 1.
TEST(WindowRunTest, FailedPassIsReportedOnceWithTheCursorBackAndLaterActivationsStayIdle) {
  RunLayout layout(kFailsAtSecond);
  Window window(layout.Start());

  window.run.FormActivate();
  window.TakeNewsUntilThePassEnds();
  window.run.FormActivate();

  EXPECT_THAT(window.controls.log,
              ElementsAre(layout.PathsShown(), "Button1", "busy on", "position 0", "position 1",
                          "busy off", "input taken", "report"));
  ASSERT_EQ(window.controls.reports.size(), 1u);
  EXPECT_THAT(window.controls.reports[0], HasSubstr("family.xml"));
  EXPECT_TRUE(layout.Written("1.xml"));
  EXPECT_FALSE(layout.Written("family.xml"));
  EXPECT_TRUE(window.run.CloseRequested());
  EXPECT_EQ(window.run.ExitStatus(), kWindowFailedStatus);
}

// The source's name is one longer than a file name may be: the summary cannot take it, which is
// reported when Button1 is pressed, before the source is read.
TEST(WindowRunTest, SummaryPathTheSystemCannotTakeIsReportedBeforeTheSourceIsRead) {
  RunLayout layout(kThreePersons);
  const std::string name = std::string(252, 'n') + ".xml";
  const char* delimiter = kNativePathStyle == PathStyle::Windows ? "\\" : "/";
  Window window(layout.Start({"data" + (delimiter + name)}));

  window.run.FormActivate();

  ASSERT_THAT(window.controls.log,
              ElementsAre(::testing::StartsWith("paths "), "Button1", "report"));
  EXPECT_FALSE(window.run.PassRunning());
  EXPECT_EQ(window.run.ExitStatus(), kWindowFailedStatus);
  EXPECT_THAT(window.controls.reports[0],
              HasSubstr("temp" + (delimiter + name) + ": the file name is longer than 255"));
  EXPECT_TRUE(layout.OutputFolderEmpty());
}

// An output folder into which nothing can be made, as a read-only one to a user who is not root.
class NothingMadeHere : public Env {
 public:
  int TakeLock(const Folder&, const std::string&) override { return Refuse(); }
  int CreateExclusive(const Folder&, const std::string&) override { return Refuse(); }
  int CreateUnnamed(const Folder&) override { return Refuse(); }

 private:
  static int Refuse() {
    errno = EACCES;
    return -1;
  }
};

// Refused once the source is read, in the words of the command line, which refuses it before
// (CommandLine.OutputFolderThatCannotBeWrittenIntoIsRefused): also where a run would write nothing,
// since the files there are those it would write, so that no write could fail.
TEST(WindowRunTest, OutputFolderThatCannotBeWrittenIntoIsRefusedOnceTheSourceIsRead) {
  RunLayout layout(kThreePersons);
  {
    Window earlier(layout.Start());
    earlier.run.FormActivate();
    earlier.TakeNewsUntilThePassEnds();
    ASSERT_EQ(earlier.run.ExitStatus(), 0);
  }
  const std::string summary = layout.Output("family.xml");
  NothingMadeHere read_only;
  WindowStart start = layout.Start();
  start.System = &read_only;
  Window window(std::move(start));

  window.run.FormActivate();
  window.TakeNewsUntilThePassEnds();

  EXPECT_THAT(window.controls.log,
              ElementsAre(layout.PathsShown(), "Button1", "input taken", "report"));
  EXPECT_THAT(window.controls.reports, ElementsAre("cannot write into " + layout.OutputDir() +
                                                   ": " + platform::ErrorText(EACCES)));
  EXPECT_EQ(window.run.ExitStatus(), 1);
  EXPECT_EQ(layout.Output("family.xml"), summary);
}

TEST(WindowRunTest, Button1RunsAFreshPassAfterAFailure) {
  RunLayout layout(kFailsAtSecond);
  Window window(layout.Start());
  window.run.FormActivate();
  window.TakeNewsUntilThePassEnds();

  // The same failure again: the source is read again and reported again.
  window.controls.log.clear();
  window.run.Button1Click();
  window.TakeNewsUntilThePassEnds();
  EXPECT_THAT(window.controls.log, ElementsAre("busy on", "position 0", "position 1", "busy off",
                                               "input taken", "report"));
  ASSERT_EQ(window.controls.reports.size(), 2u);
  EXPECT_EQ(window.controls.reports[1], window.controls.reports[0]);

  // A repaired source is what the next pass converts, to the end.
  layout.ReplaceSource(kThreePersons);
  window.controls.log.clear();
  window.run.Button1Click();
  window.TakeNewsUntilThePassEnds();
  EXPECT_THAT(window.controls.log, ElementsAre("busy on", "position 0", "position 1", "position 2",
                                               "busy off", "Button2", "close"));
  EXPECT_EQ(window.controls.reports.size(), 2u);
  EXPECT_EQ(window.run.ExitStatus(), 0);
  for (const char* name : {"2.xml", "3.xml", "family.xml"}) {
    EXPECT_TRUE(layout.Written(name)) << name;
  }
}

TEST(WindowRunTest, ProgramPathFailureIsReportedAndNoPassRuns) {
  Window window(WindowStart{[]() -> std::string { throw Error("no program path"); }, {}});

  window.run.FormActivate();
  window.run.FormActivate();

  EXPECT_THAT(window.controls.log, ElementsAre("report"));
  EXPECT_THAT(window.controls.reports, ElementsAre("no program path"));
  EXPECT_EQ(window.run.ExitStatus(), kWindowFailedStatus);
}

// The pass is held once the source is read, so the close request surely comes while it runs: it
// stops before the first person, the earlier summary is kept, and the window closes with the
// status of an interrupted run, without a report.
TEST(WindowRunTest, CloseRequestDuringThePassStopsItAndClosesWithTheInterruptedStatus) {
  RunLayout layout(kThreePersons);
  layout.WriteOutput("family.xml", "earlier summary");
  Window window(layout.Start());
  window.controls.HoldPass();

  window.run.FormActivate();
  ASSERT_TRUE(window.controls.WaitForNews());
  EXPECT_FALSE(window.run.CloseRequested());
  EXPECT_FALSE(window.run.CloseRequested());
  window.controls.LetPassGo();
  window.run.TakePassNews();
  window.TakeNewsUntilThePassEnds();

  EXPECT_THAT(window.controls.log,
              ElementsAre(layout.PathsShown(), "Button1", "busy on", "busy off", "close"));
  EXPECT_TRUE(window.controls.reports.empty());
  EXPECT_EQ(window.run.ExitStatus(), kWindowInterruptedStatus);
  EXPECT_EQ(layout.Output("family.xml"), "earlier summary");
  EXPECT_THAT(layout.OutputNames(), ElementsAre("family.xml"));
}

// Pressed while the pass runs, neither button does anything: no second pass, no early close.
TEST(WindowRunTest, ButtonsDoNothingWhileThePassRuns) {
  RunLayout layout(kThreePersons);
  Window window(layout.Start());
  window.controls.HoldPass();

  window.run.FormActivate();
  ASSERT_TRUE(window.controls.WaitForNews());
  window.run.Button1Click();
  window.run.Button2Click();
  window.controls.LetPassGo();
  window.run.TakePassNews();
  window.TakeNewsUntilThePassEnds();

  EXPECT_THAT(window.controls.log,
              ElementsAre(layout.PathsShown(), "Button1", "busy on", "position 0", "position 1",
                          "position 2", "busy off", "Button2", "close"));
  EXPECT_EQ(window.run.ExitStatus(), 0);
}

// A window closed while its pass runs stops the pass and waits for it, and nothing more is shown.
TEST(WindowRunTest, StopPassEndsARunningPassWithoutShowingAnything) {
  RunLayout layout(kThreePersons);
  layout.WriteOutput("family.xml", "earlier summary");
  Window window(layout.Start());
  window.controls.HoldPass();
  window.run.FormActivate();
  ASSERT_TRUE(window.controls.WaitForNews());
  const std::size_t shown = window.controls.log.size();

  std::thread letGo([&] { window.controls.LetPassGo(); });
  window.run.StopPass();
  letGo.join();

  EXPECT_EQ(window.controls.log.size(), shown);
  EXPECT_EQ(layout.Output("family.xml"), "earlier summary");
}

TEST(ProgramTitleTest, IsTheProgramNameUpToItsFirstDotLowerCasedAfterItsFirstLetter) {
  const struct {
    const char* program;
    PathStyle style;
    const char* title;
  } cases[] = {
      {"/opt/tomil/bin/tomilconv", PathStyle::Posix, "tomilconv"},
      {"/opt/tomil/bin/TomilConv.x86.bin", PathStyle::Posix, "Tomilconv"},
      {"/opt/my.tools/CONV", PathStyle::Posix, "Conv"},
      {"/opt/tomil/bin/.hidden", PathStyle::Posix, ""},
      {"ЁЛКА.exe", PathStyle::Posix, "Ёлка"},
      {"C:\\Program Files\\Tomil\\TOMILCONV.EXE", PathStyle::Windows, "Tomilconv"},
      {"C:\\my.tools/x\\ÄÖÜ-ŸŁŃ-ΑΣΩ-ҐЇЎ.exe", PathStyle::Windows, "Äöü-ÿłń-ασω-ґїў"},
      {"D:TomilConv.exe", PathStyle::Windows, "Tomilconv"},
      // A byte that starts no character is kept as it is; a letter of another script too.
      {"/bin/A\xFF"
       "B",
       PathStyle::Posix,
       "A\xFF"
       "b"},
      {"/bin/A中B", PathStyle::Posix, "A中b"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ProgramTitle(c.program, c.style), c.title) << c.program;
  }
}

TEST(ProgramTitleTest, LowerCaseOfCapitalsSmallLettersAndOtherCharacters) {
  const struct {
    char32_t capital;
    char32_t small;
  } cases[] = {
      {U'A', U'a'},   {U'Z', U'z'}, {U'À', U'à'}, {U'Þ', U'þ'}, {U'Ā', U'ā'}, {U'Ķ', U'ķ'},
      {U'Ĺ', U'ĺ'},   {U'Ň', U'ň'}, {U'Ŋ', U'ŋ'}, {U'Ŷ', U'ŷ'}, {U'Ÿ', U'ÿ'}, {U'Ź', U'ź'},
      {U'Ž', U'ž'},   {U'İ', U'i'}, {U'Ά', U'ά'}, {U'Έ', U'έ'}, {U'Ί', U'ί'}, {U'Ό', U'ό'},
      {U'Ύ', U'ύ'},   {U'Ώ', U'ώ'}, {U'Α', U'α'}, {U'Ρ', U'ρ'}, {U'Σ', U'σ'}, {U'Ϋ', U'ϋ'},
      {U'Ѐ', U'ѐ'},   {U'Џ', U'џ'}, {U'А', U'а'}, {U'Я', U'я'}, {U'Ѡ', U'ѡ'}, {U'Ҁ', U'ҁ'},
      {U'Ҋ', U'ҋ'},   {U'Ҿ', U'ҿ'}, {U'Ӏ', U'ӏ'}, {U'Ӂ', U'ӂ'}, {U'Ӎ', U'ӎ'}, {U'Ӑ', U'ӑ'},
      {U'Ԯ', U'ԯ'},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LowerCase(c.capital), c.small) << static_cast<unsigned>(c.capital);
    EXPECT_EQ(LowerCase(c.small), c.small) << static_cast<unsigned>(c.small);
  }
  for (const char32_t other : {U'1', U'×', U'÷', U'ß', U'ĸ', U'ŉ', U'ſ', U'ς', U'҂', U'中'}) {
    EXPECT_EQ(LowerCase(other), other) << static_cast<unsigned>(other);
  }
}

}  // namespace
}  // namespace tomil

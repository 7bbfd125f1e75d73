// The window's run sequence without any window: what it asks of the controls, in which order, and
// what a real pass leaves on disk. Both windows (Qt and Win32) drive exactly this.

#include "app/window_run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/program_title.h"
#include "app/window_sources.h"
#include "base/errors.h"
#include "base/thread_role.h"
#include "base/utf8_path.h"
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
  void ShowProgress(const RunProgress& shown) override { progress.push_back(shown); }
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
  std::vector<RunProgress> progress;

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

  std::string Program() const {
    return dir_.File(kNativePathStyle == PathStyle::Windows ? "bin\\tomilconv" : "bin/tomilconv");
  }

 private:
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

  // The test's thread plays the window's for the run's whole life.
  ThreadRoleScope window_thread_role{window_thread};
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

// Refused before the source is read, in the words of the command line
// (CommandLine.OutputFolderThatCannotBeWrittenIntoIsRefused): also where a run would write nothing,
// since the files there are those it would write, so that no write could fail.
TEST(WindowRunTest, OutputFolderThatCannotBeWrittenIntoIsRefusedBeforeTheSourceIsRead) {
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

  EXPECT_THAT(window.controls.log, ElementsAre(layout.PathsShown(), "Button1", "report"));
  EXPECT_FALSE(window.run.PassRunning());
  EXPECT_THAT(window.controls.reports, ElementsAre("cannot write into " + layout.OutputDir() +
                                                   ": " + platform::ErrorText(EACCES)));
  EXPECT_EQ(window.run.ExitStatus(), 1);
  EXPECT_EQ(layout.Output("family.xml"), summary);
}

// Tells whether anything was opened for reading: the source of a run that fails before it reads.
class ReadingWatched : public Env {
 public:
  int OpenForReading(const std::string& path, platform::FileKind& kind) override {
    opened.push_back(path);
    return Env::OpenForReading(path, kind);
  }
  std::vector<std::string> opened;
};

// Without the folder "temp" beside the export the window says so before anything is read, naming
// the folder and what to do, where the pass would blame the first file it meets.
TEST(WindowRunTest, MissingOutputFolderIsReportedBeforeTheSourceIsRead) {
  RunLayout layout(kThreePersons);
  std::filesystem::remove(PathFromUtf8(layout.OutputDir()));
  ReadingWatched watched;
  WindowStart start = layout.Start();
  start.System = &watched;
  Window window(std::move(start));

  window.run.FormActivate();

  EXPECT_THAT(window.controls.log, ElementsAre(layout.PathsShown(), "Button1", "report"));
  EXPECT_FALSE(window.run.PassRunning());
  const RunPaths paths = ResolveRunPaths(layout.Program(), RunLayout::kSource);
  EXPECT_THAT(window.controls.reports,
              ElementsAre("cannot write into " + paths.OutputDir +
                          ": the folder does not exist; create a folder \"temp\" beside the "
                          "export " +
                          paths.SourcePath + " and run again"));
  EXPECT_THAT(watched.opened, ::testing::IsEmpty());
  EXPECT_EQ(window.run.ExitStatus(), kWindowFailedStatus);
}

// Exports dropped on the program together, each in a folder of its own with its "temp" beside it
// where made so.
class DroppedExports {
 public:
  DroppedExports(std::initializer_list<bool> with_output_folder) {
    int number = 0;
    for (const bool made : with_output_folder) {
      const std::string folder = "export" + std::to_string(++number);
      sources_.push_back(dir_.Write(folder + "/family.xml", kThreePersons));
      if (made) std::filesystem::create_directories(dir_.Path() / folder / "temp");
    }
  }
  WindowStart Start() const {
    const std::string program = dir_.File("bin/tomilconv");
    return WindowStart{[program] { return program; }, sources_};
  }
  std::string PathsShown(std::size_t k) const {
    const RunPaths paths = ResolveRunPaths("", sources_[k]);
    return "paths " + paths.SourcePath + " | " + paths.SummaryPath;
  }
  bool Written(std::size_t k, const char* name) const {
    return std::filesystem::exists(PathFromUtf8(ResolveRunPaths("", sources_[k]).OutputDir) / name);
  }
  void MakeOutputFolder(std::size_t k) const {
    std::filesystem::create_directories(PathFromUtf8(ResolveRunPaths("", sources_[k]).OutputDir));
  }

 private:
  ScratchDir dir_;
  std::vector<std::string> sources_;
};

// Every person of each export, not only the placed ones that two arguments would select, and the
// window closes after the last; the progress runs over both.
TEST(WindowRunTest, ExportsDroppedTogetherAreConvertedInTurnAndTheWindowClosesAfterTheLast) {
  const DroppedExports dropped({true, true});
  Window window(dropped.Start());

  window.run.FormActivate();
  window.TakeNewsUntilThePassEnds();
  window.TakeNewsUntilThePassEnds();

  EXPECT_THAT(
      window.controls.log,
      ElementsAre(dropped.PathsShown(0), "Button1", "busy on", "position 0", "position 1",
                  "position 2", "busy off", dropped.PathsShown(1), "Button1", "busy on",
                  "position 0", "position 1", "position 2", "busy off", "Button2", "close"));
  for (std::size_t k : {0u, 1u}) {
    for (const char* name : {"1.xml", "2.xml", "3.xml", "family.xml"}) {
      EXPECT_TRUE(dropped.Written(k, name)) << k << " " << name;
    }
  }
  EXPECT_EQ(window.run.ExitStatus(), 0);
  ASSERT_FALSE(window.controls.progress.empty());
  std::uint64_t before = 0;
  for (const RunProgress& progress : window.controls.progress) {
    EXPECT_GE(progress.done, before);
    EXPECT_EQ(progress.total, window.controls.progress.front().total);
    EXPECT_FALSE(progress.failed);
    before = progress.done;
  }
  EXPECT_EQ(before, window.controls.progress.front().total);
}

// One export's failure is reported once, and the next is converted all the same; the window then
// stays, and Button1 runs again only the export that failed, closing the window once it succeeds.
TEST(WindowRunTest, AFailedDroppedExportIsReportedTheOthersConvertedAndButton1RunsItAgain) {
  const DroppedExports dropped({true, false, true});
  Window window(dropped.Start());

  window.run.FormActivate();
  window.TakeNewsUntilThePassEnds();
  window.TakeNewsUntilThePassEnds();

  EXPECT_THAT(window.controls.log,
              ElementsAre(dropped.PathsShown(0), "Button1", "busy on", "position 0", "position 1",
                          "position 2", "busy off", dropped.PathsShown(1), "Button1", "report",
                          dropped.PathsShown(2), "Button1", "busy on", "position 0", "position 1",
                          "position 2", "busy off"));
  ASSERT_EQ(window.controls.reports.size(), 1u);
  EXPECT_THAT(window.controls.reports[0], HasSubstr("export2"));
  EXPECT_TRUE(dropped.Written(2, "family.xml"));
  EXPECT_EQ(window.run.ExitStatus(), kWindowFailedStatus);
  EXPECT_TRUE(window.controls.progress.back().failed);

  dropped.MakeOutputFolder(1);
  window.controls.log.clear();
  window.run.Button1Click();
  window.TakeNewsUntilThePassEnds();
  EXPECT_THAT(window.controls.log,
              ElementsAre(dropped.PathsShown(1), "Button1", "busy on", "position 0", "position 1",
                          "position 2", "busy off", "Button2", "close"));
  EXPECT_TRUE(dropped.Written(1, "family.xml"));
  EXPECT_EQ(window.run.ExitStatus(), 0);
  EXPECT_FALSE(window.controls.progress.back().failed);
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

// The pass is held at its first news, while its source is read, so the close request surely comes
// while it runs: it stops before the first person, the earlier summary is kept, and the window
// closes with the status of an interrupted run, without a report.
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

  EXPECT_THAT(window.controls.log, ElementsAre(layout.PathsShown(), "Button1", "close"));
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

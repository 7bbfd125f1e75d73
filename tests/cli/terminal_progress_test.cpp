// The command line's progress display: its text, and the line as a terminal shows it, with a fake
// terminal and a fake clock.

#include "cli/terminal_progress.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "cli/progress_text.h"
#include "convert/conversion_error.h"

namespace tomil {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Checks the progress display in two layers: the ProgressText tests call the text functions with
// fixed figures, and the TerminalProgressTest cases drive a TerminalProgress as the pass would and
// look at a fake screen. The display takes a write function and a clock function; the fixture's
// clock moves only when a test adds to it, so redraws and rates are exact. Calls follow the order
// of a pass: reads, busy on, a start and a done for each person, busy off, finished. Several tests
// give the display a block of its own, because what happens at its destruction is part of the
// check.
TEST(ProgressText, Numbers) {
  const struct {
    std::uint64_t count;
    const char* grouped;
  } kCounts[] = {{0, "0"}, {999, "999"}, {1000, "1,000"}, {1234567, "1,234,567"}};
  for (const auto& c : kCounts) EXPECT_EQ(GroupedCount(c.count), c.grouped);

  // Minutes get a leading zero only behind hours: 62 s is 1:02, while 3723 s is 1 h, 2 min and 3
  // s, shown as 1:02:03.
  const struct {
    std::uint64_t seconds;
    const char* shown;
  } kTimes[] = {{0, "0:00"}, {2, "0:02"}, {62, "1:02"}, {3599, "59:59"}, {3723, "1:02:03"}};
  for (const auto& t : kTimes) EXPECT_EQ(ClockTime(t.seconds), t.shown);

  // Below a minute the time keeps one decimal; from there on it takes the clock form, so 125.4 s
  // is 2:05.
  EXPECT_EQ(RunTime(3.24), "3.2 s");
  EXPECT_EQ(RunTime(0.04), "0.0 s");
  EXPECT_EQ(RunTime(59.94), "59.9 s");
  EXPECT_EQ(RunTime(125.4), "2:05");
}

TEST(ProgressText, ReadingLineShowsBytesOfTheSource) {
  // Both figures share one unit, and the percentage is rounded down: 12.3 of 27.0 is 45.6 %, shown
  // as 45. A total of 0 stands for an unknown size and leaves out the total and the percentage.
  // Reading beyond the total stops at 100 %.
  const struct {
    std::uint64_t read, total;
    const char* line;
  } kCases[] = {
      {12'300'000, 27'000'000, "reading tree.xml: 12.3 of 27.0 MB (45 %)"},
      {27'000'000, 27'000'000, "reading tree.xml: 27.0 of 27.0 MB (100 %)"},
      {12'345'678, 0, "reading tree.xml: 12.3 MB"},                           // size unknown
      {150, 300, "reading tree.xml: 0.2 of 0.3 kB (50 %)"},                   // a small file
      {31'000'000, 30'000'000, "reading tree.xml: 31.0 of 30.0 MB (100 %)"},  // it grew
  };
  for (const auto& c : kCases) EXPECT_EQ(ReadingLine("tree.xml", c.read, c.total), c.line);
}

TEST(ProgressText, LongNameKeepsItsEndAndWholeCharacters) {
  // 45 Cyrillic letters of two bytes each, then ".xml": too long for the line.
  std::string name;
  for (int i = 0; i < 45; ++i) name += "\xD0\x96";  // Ж
  name += ".xml";
  const std::string line = ReadingLine(name, 0, 0);
  // The name starts after the 8 characters of "reading " and ends before the first ": ".
  const std::string shown = line.substr(8, line.find(": ") - 8);
  // The whole name would take 49 columns. Cut to 40 it holds three dots, 33 letters and the 4
  // characters of ".xml".
  EXPECT_EQ(DisplayWidth(shown), 40u);
  EXPECT_EQ(shown.substr(0, 5), "...\xD0\x96");  // no letter cut in half
  EXPECT_THAT(shown, EndsWith("\xD0\x96.xml"));
}

TEST(ProgressText, PersonsLineCountsAsErrorMessagesDo) {
  // The position counts from 0 and names the person at hand, while the percentage comes from the
  // persons done, converted and skipped together: 2 of 3 is 66 %, rounded down.
  PersonCounts counts{.position = 2, .count = 3, .converted = 2, .skipped = 0};
  const std::string line = PersonsLine(counts, {});
  EXPECT_EQ(line, "position 2 of 3 (66 %)");
  // The message about the same person names the same number.
  const ConversionError error("tree.xml", 2, "3", true, "broken");
  EXPECT_THAT(std::string(error.what()), HasSubstr("person at position 2 (id \"3\")"));
  EXPECT_THAT(line, HasSubstr("position 2 "));

  EXPECT_EQ(PersonsLine({.position = 2, .count = 3, .converted = 2, .skipped = 1}, {}),
            "position 2 of 3 (100 %), 1 skipped");
  // Positions and the count carry no thousands separators here, unlike the figures in the summary
  // line.
  EXPECT_EQ(PersonsLine({.position = 12345, .count = 50000, .converted = 12345}, {}),
            "position 12345 of 50000 (24 %)");
  // An empty source counts as wholly done; there is no share of zero persons to work out.
  EXPECT_EQ(PersonsLine({.position = 0, .count = 0}, {}), "position 0 of 0 (100 %)");
}

TEST(ProgressText, PersonsLineWithPace) {
  // 1,230 converted and 4 skipped make 1,234 done, so 3,766 are left; at 2,340.4 a second that
  // takes 1.6 s, rounded up to 0:02.
  PersonCounts counts{.position = 1234, .count = 5000, .converted = 1230, .skipped = 4};
  EXPECT_EQ(PersonsLine(counts, 2340.4),
            "position 1234 of 5000 (24 %), 4 skipped, "
            "2,340 persons/s, 0:02 left");
  // Slow trees: the rate keeps a decimal, and time left rounds up.
  EXPECT_EQ(PersonsLine({.position = 9, .count = 100, .converted = 10}, 2.5),
            "position 9 of 100 (10 %), 2.5 persons/s, 0:36 left");
  // The last person is still named by its position, 9, but all 10 are done, so no time is left.
  EXPECT_EQ(PersonsLine({.position = 9, .count = 10, .converted = 10}, 5.0),
            "position 9 of 10 (100 %), 5.0 persons/s, 0:00 left");
}

TEST(ProgressText, SummaryLine) {
  // The number of files is derived: 4,966 persons, 512 pictures and one summary document make
  // 5,479. Skipped persons add none.
  EXPECT_EQ(SummaryLine({.converted = 4966,
                         .skipped = 34,
                         .pictures = 512,
                         .folder = "data/temp/",
                         .seconds = 3.21}),
            "done: 4,966 persons converted, 34 skipped, 512 pictures, 5,479 files in data/temp/ "
            "in 3.2 s");
  // A count of one takes the singular, for persons and pictures alike.
  EXPECT_EQ(
      SummaryLine({.converted = 1, .skipped = 0, .pictures = 1, .folder = "t/", .seconds = 0.05}),
      "done: 1 person converted, 0 skipped, 1 picture, 3 files in t/ in 0.1 s");
  // The one file is the summary document, which counts even when no person was converted.
  EXPECT_EQ(
      SummaryLine({.converted = 0, .skipped = 2, .pictures = 0, .folder = "t/", .seconds = 0}),
      "done: 0 persons converted, 2 skipped, 0 pictures, 1 file in t/ in 0.0 s");
  // Once the pass has tallied its files: how many were written anew and how many stayed, and
  // how many were pruned when asked to.
  EXPECT_EQ(SummaryLine({.converted = 4966,
                         .skipped = 34,
                         .pictures = 512,
                         .folder = "t/",
                         .seconds = 3.21,
                         .written = 12,
                         .unchanged = 5467}),
            "done: 4,966 persons converted, 34 skipped, 512 pictures, 5,479 files in t/ "
            "(12 written anew, 5,467 unchanged) in 3.2 s");
  // Pruned files are told apart from the total: 1 written and 2 unchanged make the 3 files, and
  // the 4 removed ones are not among them.
  EXPECT_EQ(SummaryLine({.converted = 2,
                         .skipped = 0,
                         .pictures = 0,
                         .folder = "t/",
                         .seconds = 0,
                         .written = 1,
                         .unchanged = 2,
                         .pruned = 4}),
            "done: 2 persons converted, 0 skipped, 0 pictures, 3 files in t/ "
            "(1 written anew, 2 unchanged, 4 pruned) in 0.0 s");
}

// Shows what a terminal shows: "\r" returns to the start of the line, text overwrites what is
// there, "\n" starts a new line. Also keeps every write, each one a redraw.
class FakeTerminal {
 public:
  // Columns are counted in bytes, so a two-byte letter fills two cells here, unlike on a real
  // terminal.
  void Write(std::string_view text) {
    writes.emplace_back(text);
    for (char c : text) {
      if (c == '\r') {
        // Only the cursor moves; the old text stays until it is overwritten. That is how a test
        // notices a short line that fails to cover a longer one.
        column_ = 0;
      } else if (c == '\n') {
        lines_.emplace_back();
        column_ = 0;
      } else {
        std::string& line = lines_.back();
        if (column_ < line.size()) {
          line[column_] = c;
        } else {
          line += c;
        }
        ++column_;
      }
    }
  }

  // The lines on the screen, trailing blanks dropped; the last one is where the cursor is.
  std::vector<std::string> Screen() const {
    std::vector<std::string> screen;
    for (std::string line : lines_) {
      // On a line of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the
      // whole line is erased.
      line.erase(line.find_last_not_of(' ') + 1);
      screen.push_back(line);
    }
    return screen;
  }
  std::string Current() const { return Screen().back(); }
  std::string All() const {
    std::string all;
    for (const std::string& write : writes) all += write;
    return all;
  }

  std::vector<std::string> writes;

 private:
  // There is one empty line from the start and none is ever removed, so back() is valid here and
  // in Current.
  std::vector<std::string> lines_{std::string()};
  std::size_t column_ = 0;
};

class TerminalProgressTest : public ::testing::Test {
 protected:
  TerminalProgress MakeProgress(bool enabled = true) {
    // Both functions work on the fixture's own terminal and clock, so displays made one after the
    // other in a test share a screen and a time.
    return TerminalProgress([this](std::string_view text) { terminal_.Write(text); },
                            [this] { return now_; }, enabled, paths_);
  }

  // The pass over count persons, each taking step; skipped says which are skipped.
  void RunPersons(TerminalProgress& progress, std::size_t count, std::chrono::microseconds step,
                  bool (*skipped)(std::size_t) = nullptr) {
    // Busy is left on at the end: whether the pass then finishes or breaks off is for the test to
    // say.
    progress.BusyChanged(true);
    for (std::size_t position = 0; position < count; ++position) {
      progress.PersonStarted(position, count);
      // Time passes between start and done, so a run of count persons takes count times step on
      // the fake clock.
      now_ += step;
      progress.PersonDone(position, skipped == nullptr || !skipped(position));
    }
  }

  // The reading line shows only the last part of the source path, the summary line the output
  // folder as given.
  CliPaths paths_{"data/tree.xml", "data/temp/tree.xml", "data/temp/"};
  FakeTerminal terminal_;
  std::chrono::steady_clock::time_point now_{};
};

TEST_F(TerminalProgressTest, ShowsTheReadingOfTheSourceByBytes) {
  TerminalProgress progress = MakeProgress();
  progress.SourceRead(4'000, 27'000'000);
  EXPECT_EQ(terminal_.Current(), "reading tree.xml: 0.0 of 27.0 MB (0 %)");
  // Long enough after the first line for the next one to be drawn; a read that follows too soon is
  // not shown.
  now_ += 500ms;
  progress.SourceRead(12'300'000, 27'000'000);
  EXPECT_EQ(terminal_.Current(), "reading tree.xml: 12.3 of 27.0 MB (45 %)");
  EXPECT_EQ(terminal_.Screen().size(), 1u) << "rewritten in place";
}

TEST_F(TerminalProgressTest, ShorterLineCoversTheLongerOneBefore) {
  TerminalProgress progress = MakeProgress();
  // This line takes 41 columns and the next one 21, so 20 columns of old text have to be blanked.
  progress.SourceRead(27'000'000, 27'000'000);
  progress.BusyChanged(true);
  now_ += 1s;
  progress.PersonStarted(0, 3);
  EXPECT_THAT(terminal_.Screen(), ElementsAre("position 0 of 3 (0 %)"));
}

TEST_F(TerminalProgressTest, CountsPositionsAndSkippedPersonsAndReachesAllOfThem) {
  TerminalProgress progress = MakeProgress();
  progress.BusyChanged(true);
  progress.PersonStarted(0, 3);
  EXPECT_EQ(terminal_.Current(), "position 0 of 3 (0 %)");
  progress.PersonDone(0, true);
  now_ += 200ms;
  progress.PersonStarted(1, 3);
  EXPECT_EQ(terminal_.Current(), "position 1 of 3 (33 %)");
  // A skipped person counts as done: with one converted and one skipped the next line stands at 2
  // of 3, or 66 %.
  progress.PersonDone(1, false);
  now_ += 200ms;
  progress.PersonStarted(2, 3);
  EXPECT_EQ(terminal_.Current(), "position 2 of 3 (66 %), 1 skipped");
  // The last person is done a moment later: shown however soon after the line before.
  now_ += 1ms;
  progress.PersonDone(2, true);
  EXPECT_EQ(terminal_.Current(), "position 2 of 3 (100 %), 1 skipped");
}

TEST_F(TerminalProgressTest, RedrawsAtMostTenTimesASecond) {
  TerminalProgress progress = MakeProgress();
  // The loop stops short of the total, so no redraw comes from reaching the end.
  for (std::uint64_t read = 4'000; read < 40'000'000; read += 4'000) {
    progress.SourceRead(read, 40'000'000);
    now_ += 100us;  // 10,000 reads in one second
  }
  const std::size_t reading_writes = terminal_.writes.size();
  // One line at once and one after each further tenth of a second make about 10 for the 9,999
  // reads; the bounds leave room for one either way.
  EXPECT_LE(reading_writes, 11u);
  EXPECT_GE(reading_writes, 9u) << "the line still moves";

  RunPersons(progress, 20'000, 100us);  // two seconds
  const std::size_t person_writes = terminal_.writes.size() - reading_writes;
  // Two seconds give about 20 redraws, and the last person's line may come on top of them.
  EXPECT_LE(person_writes, 22u);
  EXPECT_GE(person_writes, 19u);
  EXPECT_THAT(terminal_.Current(), HasSubstr("(100 %)"));
}

TEST_F(TerminalProgressTest, RateAndTimeLeftOnlyOnLongRuns) {
  {
    TerminalProgress progress = MakeProgress();
    RunPersons(progress, 1'000, 1ms);  // one second
    // The check covers everything written, not just the final screen, so a rate shown for a moment
    // would count too.
    EXPECT_THAT(terminal_.All(), Not(HasSubstr("/s")));
    EXPECT_THAT(terminal_.All(), Not(HasSubstr("left")));
  }
  TerminalProgress progress = MakeProgress();
  progress.BusyChanged(true);
  for (std::size_t position = 0; position < 3'000; ++position) {
    progress.PersonStarted(position, 5'000);
    now_ += 1ms;
    progress.PersonDone(position, true);
  }
  // 3,000 persons done in 3.1 s, 2,000 to go.
  now_ += 100ms;
  progress.PersonStarted(3'000, 5'000);
  // 3,000 persons in 3.1 s are 967.7 a second, shown as 968; the other 2,000 need 2.07 s, rounded
  // up to 0:03.
  EXPECT_EQ(terminal_.Current(), "position 3000 of 5000 (60 %), 968 persons/s, 0:03 left");
}

TEST_F(TerminalProgressTest, EndsWithOneSummaryLine) {
  paths_.OutputDir = "data/\xD0\xB4\xD1\x80\xD0\xB5\xD0\xB2\xD0\xBE/";  // "древо", UTF-8
  {
    TerminalProgress progress = MakeProgress();
    // The run time counts from the making of the display, before the first read is told: 1 s here,
    // five persons at 0.1 s each and 0.2 s at the end make 1.7 s.
    now_ += 1s;
    progress.SourceRead(27'000'000, 27'000'000);
    RunPersons(progress, 5, 100ms, [](std::size_t position) { return position == 3; });
    progress.PictureWritten();
    progress.PictureWritten();
    progress.BusyChanged(false);
    now_ += 200ms;
    progress.Finished();
  }
  // The summary overwrites the progress line, and its line end leaves the cursor on an empty line.
  // The files are 4 persons, 2 pictures and the summary document.
  EXPECT_THAT(terminal_.Screen(),
              ElementsAre("done: 4 persons converted, 1 skipped, 2 pictures, 7 files in "
                          "data/\xD0\xB4\xD1\x80\xD0\xB5\xD0\xB2\xD0\xBE/ in 1.7 s",
                          ""));
  // ASCII apart from the folder's name.
  std::string rest = terminal_.All();
  rest.erase(rest.find(paths_.OutputDir), paths_.OutputDir.size());
  // Where char is signed, bytes from 0x80 up are negative and would pass the comparison without
  // the cast.
  EXPECT_TRUE(std::all_of(rest.begin(), rest.end(),
                          [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
}

TEST_F(TerminalProgressTest, FailureEndsTheLineForTheMessage) {
  {  // at a person: the pass switches busy off without finishing
    TerminalProgress progress = MakeProgress();
    progress.BusyChanged(true);
    progress.PersonStarted(0, 4);
    progress.PersonDone(0, true);
    progress.PersonStarted(1, 4);  // too soon to be shown, but it is where the pass stopped
    progress.BusyChanged(false);
    EXPECT_THAT(terminal_.Screen(), ElementsAre("position 1 of 4 (25 %)", ""));
  }
  // The display had already ended its line when busy went off, so its destruction must not add a
  // second line end.
  EXPECT_THAT(terminal_.All(), Not(EndsWith("\n\n"))) << "ended once";

  FakeTerminal reading;
  {  // while the source is read: the pass never says anything more
    TerminalProgress progress([&](std::string_view text) { reading.Write(text); },
                              [this] { return now_; }, true, paths_);
    progress.SourceRead(100, 1'000);
    // The line stays open as long as the display lives; its destruction at the end of this block
    // ends it.
    EXPECT_THAT(reading.All(), Not(EndsWith("\n")));
  }
  EXPECT_THAT(reading.Screen(), ElementsAre("reading tree.xml: 0.1 of 1.0 kB (10 %)", ""));

  FakeTerminal silent;
  {  // before anything was shown there is no line to end
    TerminalProgress progress([&](std::string_view text) { silent.Write(text); },
                              [this] { return now_; }, true, paths_);
  }
  EXPECT_THAT(silent.writes, IsEmpty());
}

TEST_F(TerminalProgressTest, SilentWhenDisabled) {
  {
    // A finished run and one that breaks off are both tried, each with its destruction, before the
    // terminal is checked once for both.
    TerminalProgress progress = MakeProgress(false);
    progress.SourceRead(1'000, 1'000);
    RunPersons(progress, 3, 1s);
    progress.PictureWritten();
    progress.BusyChanged(false);
    progress.Finished();
  }
  {
    TerminalProgress progress = MakeProgress(false);
    progress.BusyChanged(true);
    progress.PersonStarted(0, 4);
    progress.BusyChanged(false);
  }
  EXPECT_THAT(terminal_.writes, IsEmpty());
}

}  // namespace
}  // namespace tomil

#pragma once

// The text of the command line's progress display, apart from any terminal or clock: plain
// functions of what the pass has told so far. Everything is ASCII except the names passed in.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tomil {

// With thousands separated: 1234567 -> "1,234,567".
std::string GroupedCount(std::uint64_t count);

// Whole seconds as m:ss, and as h:mm:ss from an hour on: "0:02", "1:02:03".
std::string ClockTime(std::uint64_t seconds);

// How long a run took: "3.2 s" below a minute, then as ClockTime.
std::string RunTime(double seconds);

// The number of characters a terminal shows for UTF-8 text (one per code point).
std::size_t DisplayWidth(std::string_view utf8);

// "reading tree.xml: 12.3 of 27.0 MB (45 %)"; without a total "reading tree.xml: 12.3 MB". Below
// a megabyte the amounts are in kB. A long name keeps its end.
std::string ReadingLine(std::string_view source_name, std::uint64_t read, std::uint64_t total);

struct PersonCounts {
  std::size_t position = 0;  // the person at hand, counted from 0 as the error messages count
  std::size_t count = 0;
  std::size_t converted = 0;
  std::size_t skipped = 0;

  std::size_t Done() const { return converted + skipped; }
};

// "position 1234 of 5000 (25 %)", the share being that of the persons done; with ", 12 skipped"
// once any were, and with the pace when one is given: ", 2,340 persons/s, 0:02 left".
std::string PersonsLine(const PersonCounts& counts, std::optional<double> persons_per_second);

struct RunTotals {
  std::size_t converted = 0;
  std::size_t skipped = 0;
  std::size_t pictures = 0;
  std::string_view folder;
  double seconds = 0;
  std::optional<std::size_t> written =
      std::nullopt;           // files written anew, once the pass has tallied them
  std::size_t unchanged = 0;  // files that held their bytes already and stayed untouched
  std::optional<std::size_t> pruned =
      std::nullopt;         // files removed as no longer the tree's, when asked to
  std::size_t clashes = 0;  // outputs that replaced another output of the run, each warned of
};

// "done: 4,966 persons converted, 34 skipped, 512 pictures, 5,479 files in data/temp/ in 3.2 s";
// the files are the person documents, the pictures and the summary. Once tallied:
// "... 5,479 files in data/temp/ (12 written anew, 5,467 unchanged, 3 pruned) in 3.2 s"; with
// ", 2 clashes" after the time where outputs replaced each other.
std::string SummaryLine(const RunTotals& totals);

}  // namespace tomil

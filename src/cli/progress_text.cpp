/*
 * Builds the progress and summary texts purely from the values passed in, keeping no state between
 * calls. The reading, persons and summary lines are put together from small formatters for grouped
 * counts, tenths, clock times and shortened names. Widths are counted in code points rather than
 * bytes, so that a caller can rewrite a line in place.
 */
#include "cli/progress_text.h"

#include <algorithm>
#include <cmath>

#include "base/translation.h"

namespace tomil {
namespace {

constexpr std::uint64_t kKilobyte = 1000;
constexpr std::uint64_t kMegabyte = 1000 * 1000;
// A longer name would wrap the line, and a wrapped line cannot be rewritten in place.
constexpr std::size_t kMaxNameWidth = 40;

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// value / unit with one decimal, rounded: "12.3".
std::string Tenths(std::uint64_t value, std::uint64_t unit) {
  // Integer arithmetic; adding half a unit rounds to the nearest tenth. 1,950,000 by the megabyte
  // gives 20,000,000 / 1,000,000 = 20, shown as "2.0".
  const std::uint64_t tenths = (value * 10 + unit / 2) / unit;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

// A count put into the form of its plural message that fits it, such as "%s persons".
std::string Counted(std::uint64_t count, const char* form) {
  return Format(form, GroupedCount(count));
}

// The end of a name too long for the line, behind "...".
std::string ShortName(std::string_view name) {
  if (DisplayWidth(name) <= kMaxNameWidth) return std::string(name);
  std::size_t start = name.size();
  // Walks back from the end until 37 characters are kept, which with the three dots makes 40.
  // Continuation bytes are passed over uncounted, so the cut falls on the first byte of a
  // character and never inside one.
  for (std::size_t kept = 0; kept < kMaxNameWidth - 3;) {
    --start;
    if (!IsContinuationByte(name[start])) ++kept;
  }
  return "..." + std::string(name.substr(start));
}

// The rate must be above zero, which PersonsLine checks, and Done() must not exceed count, as the
// subtraction is unsigned.
std::string Pace(const PersonCounts& counts, double persons_per_second) {
  const auto rounded = [](double value) { return static_cast<std::uint64_t>(std::llround(value)); };
  // From 9.95 on, one decimal would round to "10.0", so the rate turns into a whole number there:
  // 9.94 shows as "9.9", 9.95 as "10".
  const std::string rate = persons_per_second >= 9.95
                               ? GroupedCount(rounded(persons_per_second))
                               : Tenths(rounded(persons_per_second * 10), 10);
  // The time left is rounded up, so 1.2 seconds show as 0:02 and 0:00 appears only when nobody is
  // left.
  const double left = static_cast<double>(counts.count - counts.Done()) / persons_per_second;
  return Format(Translate(", %1$s persons/s, %2$s left"), rate,
                ClockTime(static_cast<std::uint64_t>(std::ceil(left))));
}

}  // namespace

std::string GroupedCount(std::uint64_t count) {
  std::string digits = std::to_string(count);
  // Works from the right, so an inserted comma does not move the places still to come: 1234567
  // becomes 1234,567 at 7, then 1,234,567 at 4, and stops at 1.
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

std::string ClockTime(std::uint64_t seconds) {
  auto two_digits = [](std::uint64_t value) {
    return (value < 10 ? "0" : "") + std::to_string(value);
  };
  const std::uint64_t hours = seconds / 3600;
  const std::uint64_t minutes = seconds / 60 % 60;
  const std::string rest = two_digits(seconds % 60);
  if (hours == 0) return std::to_string(minutes) + ":" + rest;
  return std::to_string(hours) + ":" + two_digits(minutes) + ":" + rest;
}

std::string RunTime(double seconds) {
  // The form is chosen after rounding, so 59.96 seconds make 600 tenths and read "1:00" rather
  // than "60.0 s". A negative time counts as zero.
  const long long tenths = std::llround(std::max(seconds, 0.0) * 10);
  if (tenths < 600) {
    return Format(Translate("%s s"), Tenths(static_cast<std::uint64_t>(tenths), 10));
  }
  return ClockTime(static_cast<std::uint64_t>(std::llround(seconds)));
}

std::size_t DisplayWidth(std::string_view utf8) {
  return static_cast<std::size_t>(
      std::count_if(utf8.begin(), utf8.end(), [](char c) { return !IsContinuationByte(c); }));
}

std::string ReadingLine(std::string_view source_name, std::uint64_t read, std::uint64_t total) {
  // The larger amount picks the unit for both, so the two figures can be compared directly.
  const std::uint64_t unit = std::max(read, total) >= kMegabyte ? kMegabyte : kKilobyte;
  const std::string unit_name = Translate(unit == kMegabyte ? N_("MB") : N_("kB"));
  const std::string name = ShortName(source_name);
  // A total of zero means the size is unknown; returning here also keeps the division below from
  // dividing by zero.
  if (total == 0) {
    return Format(Translate("reading %1$s: %2$s %3$s"), name, Tenths(read, unit), unit_name);
  }
  // A file that grows while it is read must not show more than all of it.
  const std::uint64_t percent = std::min<std::uint64_t>(read * 100 / total, 100);
  return Format(Translate("reading %1$s: %2$s of %3$s %4$s (%5$d %%)"), name, Tenths(read, unit),
                Tenths(total, unit), unit_name, percent);
}

std::string PersonsLine(const PersonCounts& counts, std::optional<double> persons_per_second) {
  // With no persons at all the share is 100, as nothing is left to do.
  const std::size_t percent =
      counts.count == 0 ? 100 : std::min<std::size_t>(counts.Done() * 100 / counts.count, 100);
  // Plain digits, so that the position reads exactly as in an error message about that person.
  std::string line =
      Format(Translate("position %1$d of %2$d (%3$d %%)"), counts.position, counts.count, percent);
  if (counts.skipped > 0) line += Format(Translate(", %s skipped"), GroupedCount(counts.skipped));
  // A missing or zero rate leaves the pace out, since Pace divides by it.
  if (persons_per_second && *persons_per_second > 0) line += Pace(counts, *persons_per_second);
  return line;
}

std::string SummaryLine(const RunTotals& totals) {
  // Until the pass has tallied its files, their number is worked out: 4,966 documents + 512
  // pictures + 1 summary = 5,479.
  const std::size_t files =
      totals.written ? *totals.written + totals.unchanged : totals.converted + totals.pictures + 1;
  std::string tally;
  if (totals.written) {
    const std::string written = GroupedCount(*totals.written);
    const std::string unchanged = GroupedCount(totals.unchanged);
    // The pruned count appears only inside a tally; without one it is not shown.
    tally = totals.pruned
                ? Format(Translate(" (%1$s written anew, %2$s unchanged, %3$s pruned)"), written,
                         unchanged, GroupedCount(*totals.pruned))
                : Format(Translate(" (%1$s written anew, %2$s unchanged)"), written, unchanged);
  }
  // TRANSLATORS: %1$s is "N persons converted", %3$s "N pictures", %4$s "N files", %5$s the
  // output folder.
  const std::uint64_t persons = totals.converted;
  std::string line = Format(
      Translate("done: %1$s, %2$s skipped, %3$s, %4$s in %5$s"),
      Counted(persons, TranslatePlural("%s person converted", "%s persons converted", persons)),
      GroupedCount(totals.skipped),
      Counted(totals.pictures, TranslatePlural("%s picture", "%s pictures", totals.pictures)),
      Counted(files, TranslatePlural("%s file", "%s files", files)), totals.folder);
  line += tally + Format(Translate(" in %s"), RunTime(totals.seconds));
  if (totals.clashes > 0) {
    line += Counted(totals.clashes, TranslatePlural(", %s clash", ", %s clashes", totals.clashes));
  }
  return line;
}

}  // namespace tomil

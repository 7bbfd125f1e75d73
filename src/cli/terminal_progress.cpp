#include "cli/terminal_progress.h"

#include "base/translation.h"
#include "cli/console.h"
#include "platform/platform.h"

namespace tomil {
namespace {

constexpr std::chrono::milliseconds kRedrawInterval{100};
// Below this the pass is over before a rate would mean anything.
constexpr std::chrono::seconds kPaceAfter{2};

double Seconds(std::chrono::steady_clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

}  // namespace

TerminalProgress::TerminalProgress(std::FILE* stream, bool enabled, const CliPaths& paths)
    : TerminalProgress([stream](std::string_view text) { WriteText(stream, text); },
                       [] { return std::chrono::steady_clock::now(); }, enabled, paths) {}

TerminalProgress::TerminalProgress(Sink sink, Clock clock, bool enabled, const CliPaths& paths)
    : sink_(std::move(sink)),
      clock_(std::move(clock)),
      enabled_(enabled),
      source_name_(platform::FileNamePart(paths.SourcePath)),
      folder_(paths.OutputDir),
      started_(clock_()) {}

// A pass that failed (or was left for any reason) before it finished leaves its line open; the
// message that follows needs a line of its own.
TerminalProgress::~TerminalProgress() {
  try {
    EndLine();
  } catch (...) {
    // Nothing is left to tell the terminal that could not be written.
  }
}

void TerminalProgress::SourceRead(std::uint64_t bytes, std::uint64_t total) {
  if (!enabled_ || !RedrawDue(total != 0 && bytes >= total)) return;
  Redraw(ReadingLine(source_name_, bytes, total));
}

void TerminalProgress::PersonStarted(std::size_t position, std::size_t count) {
  counts_.position = position;
  counts_.count = count;
  if (!persons_started_) persons_started_ = clock_();
  ShowPersons(false);
}

void TerminalProgress::PersonDone(std::size_t position, bool converted) {
  counts_.position = position;
  ++(converted ? counts_.converted : counts_.skipped);
  ShowPersons(counts_.Done() == counts_.count);
}

void TerminalProgress::PictureWritten() { ++pictures_; }

void TerminalProgress::BusyChanged(bool busy) {
  if (busy) {
    persons_started_ = clock_();
  } else if (counts_.Done() < counts_.count) {
    // The pass failed at a person: the line stays on the screen showing that person's position,
    // the one the error message below it names.
    if (enabled_) Redraw(PersonsLine(counts_, {}));
    EndLine();
  }
}

void TerminalProgress::FilesTallied(std::size_t written, std::size_t unchanged) {
  totals_.written = written;
  totals_.unchanged = unchanged;
}

void TerminalProgress::FileClash(const std::string& message) {
  EndLine();
  sink_("tomilconv-cli: " + Format(Translate("warning: %s"), message) + "\n");
  ++totals_.clashes;
}

void TerminalProgress::RecordProblem(const std::string& message) {
  EndLine();
  sink_("tomilconv-cli: " + Format(Translate("warning: %s"), message) + "\n");
}

void TerminalProgress::Finished() {
  totals_.converted = counts_.converted;
  totals_.skipped = counts_.skipped;
  totals_.pictures = pictures_;
  totals_.folder = folder_;
  totals_.seconds = Seconds(clock_() - started_);
  if (!summary_held_) Conclude(0);
  EndLine();  // the line of the last person stays above what the program shows next
}

void TerminalProgress::Conclude(std::size_t pruned) {
  if (summary_held_) totals_.pruned = pruned;
  totals_.seconds = Seconds(clock_() - started_);
  if (!enabled_) return;
  Redraw(SummaryLine(totals_));
  EndLine();
}

bool TerminalProgress::RedrawDue(bool completes) {
  const TimePoint now = clock_();
  if (!completes && last_redraw_ && now - *last_redraw_ < kRedrawInterval) return false;
  last_redraw_ = now;
  return true;
}

// Back to the start of the line; spaces cover what is left of a longer line before.
void TerminalProgress::Redraw(const std::string& line) {
  const std::size_t width = DisplayWidth(line);
  std::string text = "\r" + line;
  if (width < line_width_) text.append(line_width_ - width, ' ');
  sink_(text);
  line_width_ = width;
  line_open_ = true;
}

void TerminalProgress::ShowPersons(bool completes) {
  if (!enabled_ || !RedrawDue(completes)) return;
  Redraw(PersonsLine(counts_, PersonsPerSecond(*last_redraw_)));
}

std::optional<double> TerminalProgress::PersonsPerSecond(TimePoint now) const {
  if (!persons_started_ || now - *persons_started_ < kPaceAfter || counts_.Done() == 0) return {};
  return static_cast<double>(counts_.Done()) / Seconds(now - *persons_started_);
}

void TerminalProgress::EndLine() {
  if (!line_open_) return;
  sink_("\n");
  line_open_ = false;
  line_width_ = 0;
}

}  // namespace tomil

#include "cli/terminal_progress.h"

namespace tomil {

void TerminalProgress::PersonStarted(std::size_t position, std::size_t count) {
  persons_seen_ = position + 1;
  if (!enabled_) return;
  // A line per percent keeps the terminal from slowing a large tree down.
  std::size_t percent = count == 0 ? 100 : position * 100 / count;
  if (percent == last_shown_percent_ && position + 1 != count) return;
  last_shown_percent_ = percent;
  std::fprintf(stream_, "\rperson %zu of %zu (%zu%%)", position + 1, count, percent);
  std::fflush(stream_);
}

void TerminalProgress::BusyChanged(bool busy) {
  // A failure arrives after this; the message then starts on a line of its own.
  if (!busy && enabled_ && persons_seen_ > 0) std::fputc('\n', stream_);
}

void TerminalProgress::Finished() {
  if (enabled_) std::fprintf(stream_, "done: %zu persons\n", persons_seen_);
}

}  // namespace tomil

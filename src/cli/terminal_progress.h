#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "cli/cli_paths.h"
#include "cli/progress_text.h"
#include "convert/pass_listener.h"

namespace tomil {

// Shows the pass on one line of a terminal, rewritten in place: the source as it is read, then the
// position of the person at hand as the error messages count it; at the end one summary line.
// After a failure the line is ended, so that the error message starts on a line of its own.
// Silent when disabled.
class TerminalProgress : public PassListener {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  using Sink = std::function<void(std::string_view text)>;

  // Writes to stream through the console, so that a Windows console shows the names whole.
  TerminalProgress(std::FILE* stream, bool enabled, const CliPaths& paths);
  TerminalProgress(Sink sink, Clock clock, bool enabled, const CliPaths& paths);
  ~TerminalProgress() override;
  TerminalProgress(const TerminalProgress&) = delete;
  TerminalProgress& operator=(const TerminalProgress&) = delete;

  void SourceRead(std::uint64_t bytes, std::uint64_t total) override;
  void PersonStarted(std::size_t position, std::size_t count) override;
  void PersonDone(std::size_t position, bool converted) override;
  void PictureWritten() override;
  void BusyChanged(bool busy) override;
  void FilesTallied(std::size_t written, std::size_t unchanged) override;
  // Printed whether or not the progress is shown: a warning is no progress.
  void RecordProblem(const std::string& message) override;
  void FileClash(const std::string& message) override;
  void Finished() override;

  // Keeps the summary line back when the pass finishes, for Conclude to show once the program has
  // done what it does after the pass (pruning).
  void HoldSummary() { summary_held_ = true; }
  // Shows the summary line kept back, with the files pruned after the pass.
  void Conclude(std::size_t pruned);

 private:
  using TimePoint = std::chrono::steady_clock::time_point;

  // Whether the line may be redrawn now: a line that completes a stage always is, any other at
  // most every kRedrawInterval, which keeps the terminal from slowing a large tree down.
  bool RedrawDue(bool completes);
  void Redraw(const std::string& line);
  void ShowPersons(bool completes);
  std::optional<double> PersonsPerSecond(TimePoint now) const;
  void EndLine();

  Sink sink_;
  Clock clock_;
  bool enabled_;
  std::string source_name_;
  std::string folder_;
  TimePoint started_;
  std::optional<TimePoint> persons_started_;
  std::optional<TimePoint> last_redraw_;
  bool line_open_ = false;      // a line is on the screen, not yet ended
  std::size_t line_width_ = 0;  // of that line
  PersonCounts counts_;
  std::size_t pictures_ = 0;
  RunTotals totals_;
  bool summary_held_ = false;
};

}  // namespace tomil

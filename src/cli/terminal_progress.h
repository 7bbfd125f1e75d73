#pragma once

#include <cstdio>

#include "convert/pass_listener.h"

namespace tomil {

// Shows the person at hand on one line of a terminal, rewritten in place; silent when disabled.
class TerminalProgress : public PassListener {
 public:
  TerminalProgress(std::FILE* stream, bool enabled) : stream_(stream), enabled_(enabled) {}

  void PersonStarted(std::size_t position, std::size_t count) override;
  void BusyChanged(bool busy) override;
  void Finished() override;

  std::size_t PersonsSeen() const { return persons_seen_; }

 private:
  std::FILE* stream_;
  bool enabled_;
  std::size_t persons_seen_ = 0;
  std::size_t last_shown_percent_ = 101;
};

}  // namespace tomil

#include "cli/stop_signals.h"

#include <csignal>

namespace tomil {
namespace {

std::atomic<bool> stop_requested{false};
std::atomic<int> stop_signal{0};

constexpr int kStopSignals[] = {
    SIGINT, SIGTERM,
#ifdef SIGHUP
    SIGHUP,  // the terminal went away (POSIX)
#endif
#ifdef SIGBREAK
    SIGBREAK,  // Ctrl-Break (Windows)
#endif
};

// Only lock-free atomics and resetting its own signal, which C++ allows a handler to do; the next
// such signal then ends the process as usual.
extern "C" void OnStopSignal(int number) {
  std::signal(number, SIG_DFL);
  stop_signal = number;
  stop_requested = true;
}

}  // namespace

const std::atomic<bool>& WatchForStopSignals() {
  for (int number : kStopSignals) std::signal(number, OnStopSignal);
  return stop_requested;
}

int StopSignalNumber() { return stop_signal; }

}  // namespace tomil

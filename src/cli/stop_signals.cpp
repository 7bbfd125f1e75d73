#include "cli/stop_signals.h"

#include <csignal>
#include <cstdlib>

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

// Every stop signal goes back to its usual effect, so that the next one of any kind ends the
// process at once (POSIX counts signal() among the calls a handler may make). One that arrives
// while the first is still being handled ends the process here. Only lock-free atomics besides.
extern "C" void OnStopSignal(int number) {
  for (int each : kStopSignals) std::signal(each, SIG_DFL);
  int none = 0;
  if (!stop_signal.compare_exchange_strong(none, number)) std::_Exit(128 + number);
  stop_requested = true;
}

}  // namespace

const std::atomic<bool>& WatchForStopSignals() {
  for (int number : kStopSignals) std::signal(number, OnStopSignal);
  return stop_requested;
}

int StopSignalNumber() { return stop_signal; }

}  // namespace tomil

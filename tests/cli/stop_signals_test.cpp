// The stop signals of the command-line program: the first asks the run to stop, a second of any
// kind ends the process at once.

#include "cli/stop_signals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>

namespace tomil {
namespace {

struct SignalPair {
  int first;
  int second;
};

class StopSignalsTest : public ::testing::TestWithParam<SignalPair> {};

// Each case runs in a child process of its own: the handlers are the process's.
TEST_P(StopSignalsTest, FirstSetsTheFlagAndTheSecondEndsTheProcess) {
  const SignalPair pair = GetParam();
  EXPECT_EXIT(
      {
        const std::atomic<bool>& stop = WatchForStopSignals();
        std::raise(pair.first);
        if (!stop || StopSignalNumber() != pair.first) std::_Exit(1);
        std::raise(pair.second);
        std::_Exit(2);  // the second was caught as well
      },
      ::testing::KilledBySignal(pair.second), "");
}

INSTANTIATE_TEST_SUITE_P(Pairs, StopSignalsTest,
                         ::testing::Values(SignalPair{SIGINT, SIGINT}, SignalPair{SIGINT, SIGTERM},
                                           SignalPair{SIGTERM, SIGHUP}, SignalPair{SIGHUP, SIGINT}),
                         [](const auto& test) {
                           return std::string(sigabbrev_np(test.param.first)) + "Then" +
                                  sigabbrev_np(test.param.second);
                         });

}  // namespace
}  // namespace tomil

#pragma once

#include <atomic>

namespace tomil {

// Has an interrupt from the terminal or a request to end (SIGINT, SIGTERM and, where the system
// has them, SIGHUP and Windows's Ctrl-Break) set the returned flag instead of ending the process,
// so that the run can stop where it is safe; a second one, of any of these kinds, ends the process
// at once. Call once.
const std::atomic<bool>& WatchForStopSignals();

// The number of the signal that set the flag.
int StopSignalNumber();

}  // namespace tomil

#pragma once

// A FIFO to be given as a source (POSIX only). While it lives, a helper keeps opening it for
// writing and closing it again, so that a reader that waits in opening it goes on (to an empty
// file) instead of waiting for ever: a test of a reader that must never wait then fails instead of
// hanging.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <utility>

namespace tomil::testing {

class WaitingFifo {
 public:
  explicit WaitingFifo(std::filesystem::path path)
      : path_(std::move(path)), made_(::mkfifo(path_.c_str(), 0600) == 0) {
    helper_ = std::thread([this] {
      while (!done_) {
        // Without a reader the open fails at once (ENXIO); with one it lets the reader go on.
        const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) ::close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
  }
  ~WaitingFifo() {
    done_ = true;
    helper_.join();
  }
  WaitingFifo(const WaitingFifo&) = delete;
  WaitingFifo& operator=(const WaitingFifo&) = delete;

  bool Made() const { return made_; }

 private:
  const std::filesystem::path path_;
  const bool made_;
  std::atomic<bool> done_{false};
  std::thread helper_;
};

}  // namespace tomil::testing

#include "cli/console.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace tomil {

std::vector<std::string> Utf8Arguments(int argc, char** argv) { return {argv, argv + argc}; }

bool IsTerminal(std::FILE* stream) { return ::isatty(::fileno(stream)) != 0; }

namespace {

// The standard streams (0, 1, 2) that were closed when the program started.
bool started_closed[3] = {false, false, false};

}  // namespace

bool WriteText(std::FILE* stream, std::string_view utf8) {
  const int fd = ::fileno(stream);
  if (fd >= 0 && fd < 3 && started_closed[fd]) {
    errno = EBADF;
    return false;
  }
  const bool written = std::fwrite(utf8.data(), 1, utf8.size(), stream) == utf8.size();
  return std::fflush(stream) == 0 && written;
}

void PrepareStandardStreams() {
  std::signal(SIGPIPE, SIG_IGN);
  for (int fd = 0; fd < 3; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor: this very one, as the ones below it are open.
    started_closed[fd] = ::open("/dev/null", O_RDWR) == fd;
  }
}

}  // namespace tomil

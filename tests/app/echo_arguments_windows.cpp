// Prints the window program's arguments as it counts them, one per line in UTF-8, so that a test
// can start it with a command line of its own making.

#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "app/run_paths.h"

int main(int argc, char** argv) {
  _setmode(_fileno(stdout), _O_BINARY);  // the lines end in "\n" alone
  for (const std::string& argument : tomil::CommandLineArguments(argc, argv)) {
    std::fwrite(argument.data(), 1, argument.size(), stdout);
    std::fputc('\n', stdout);
  }
  return 0;
}

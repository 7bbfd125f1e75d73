#pragma once

// The command line and the console as the platform gives them, one file per platform.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace tomil {

// The program's arguments in UTF-8, the program name first. On Windows they come from the
// system's wide command line, split as Windows programs split it (CommandLineToArgvW), so that a
// Cyrillic path arrives whole whatever the console's code page.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

bool IsTerminal(std::FILE* stream);

// Writes UTF-8 text so that a terminal shows its characters: on a Windows console as UTF-16,
// elsewhere as it is. False, with errno set, when not all of it could be written (a closed or
// full output, a reader gone away).
bool WriteText(std::FILE* stream, std::string_view utf8);

// Makes the standard streams safe to use, once at the start (POSIX; nothing to do on Windows): a
// write to a pipe whose reader has gone fails with EPIPE instead of ending the process, and a
// standard stream that the program was started without is held open on /dev/null, so that no file
// the program opens takes its place and receives what was meant for it; writing to it then fails
// with EBADF, as it would have.
void PrepareStandardStreams();

}  // namespace tomil

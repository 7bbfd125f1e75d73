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

// Makes a write to a pipe whose reader has gone fail with EPIPE instead of ending the process
// (POSIX; nothing to do on Windows).
void IgnoreBrokenPipes();

}  // namespace tomil

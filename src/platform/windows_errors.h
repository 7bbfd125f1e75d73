#pragma once

// Windows' error codes as the errno values the rest of the converter speaks (platform.h), and the
// words for those no errno value stands for. Windows only.

#include <string>

namespace tomil::platform {

// The errno value that a Windows error code stands for, so that messages read as on POSIX and a
// failure gets the same sentence on either (CommonSystemErrorText). A code that no errno value
// stands for becomes a value of ours above every errno value, which WindowsErrorText words.
int ErrnoOfWindowsError(unsigned long error);

// The system's own text, in the user's interface language and on one line, of the Windows error
// that a value of ErrnoOfWindowsError stands for; empty for an errno value.
std::string WindowsErrorText(int error);

}  // namespace tomil::platform

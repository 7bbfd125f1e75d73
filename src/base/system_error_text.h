#pragma once

// The failures of the operating system that a person meets most, told in words of our own and in
// the user's language: the systems' own texts are English wherever their translations are not
// installed, and each system words the same failure its own way.

#include <cerrno>
#include <string>

namespace tomil {

// The errno value of a disk quota that a write exceeds; the Windows C library has none, so its
// platform tells that failure with one of our own.
#ifdef EDQUOT
inline constexpr int kDiskQuotaExceeded = EDQUOT;
#else
inline constexpr int kDiskQuotaExceeded = 0x7F00;
#endif

// Our sentence for a common errno value ("no such file or folder"), translated; empty for any
// other value, which the platform words itself (platform::ErrorText).
std::string CommonSystemErrorText(int error);

}  // namespace tomil

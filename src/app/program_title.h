#pragma once

#include <string>
#include <string_view>

#include "app/run_paths.h"

namespace tomil {

// The window's caption, as the converter has always shown it (the blank at its end included).
inline constexpr std::string_view kWindowCaption = "Tomil. XML Converter ";

// The application's title, which captions its failure reports: the program file's name up to its
// first dot, in lower case after its first letter ("/opt/bin/TomilConv.x86" gives "Tomilconv").
// UTF-8 in and out. Lower case covers the Latin, Greek and Cyrillic letters (the scripts a program
// name of ours is written in); other characters stay as they are.
std::string ProgramTitle(std::string_view programFile, PathStyle style = kNativePathStyle);

// The lower-case form of one character (a Unicode code point), or the character itself when it has
// none in the scripts that ProgramTitle covers.
char32_t LowerCase(char32_t character);

}  // namespace tomil

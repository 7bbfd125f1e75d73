#pragma once

#include <string_view>

namespace tomil {

// True when every character of the UTF-8 text has a place in the windows-1251 code page, so that
// the text can stand as a name in a windows-1251 document.
bool FitsWindows1251(std::string_view utf8);

}  // namespace tomil

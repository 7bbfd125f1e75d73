#pragma once

// Windows only: the converter keeps text in UTF-8 and speaks UTF-16 to the Windows API.

#include <string>
#include <string_view>

namespace tomil {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

}  // namespace tomil

#pragma once

#include <string>
#include <string_view>

namespace tomil {

// Why Windows cannot take name as a file's name in a folder, or empty when it can: a path
// delimiter, a character Windows refuses (: * ? " < > | and control characters), a device name
// (CON, CONIN$, CONOUT$, PRN, AUX, NUL, COM0 to COM9 and COM¹ to COM³, LPT0 to LPT9 and LPT¹ to
// LPT³, in any case, with any extension), or a trailing dot or blank, which Windows would drop. The
// reason reads after a subject: "the id holds ...".
std::string WindowsFileNameProblem(std::string_view name);

}  // namespace tomil

#pragma once

#include <optional>
#include <string>

namespace tomil {

// Shows the system's file chooser for the export to convert (GetOpenFileNameW, titled
// ChooseExportTitle, XML files first, every file on request); returns the chosen file's full path
// in UTF-8, or nothing when the user cancels. Throws Error when the chooser cannot be shown.
std::optional<std::string> ChooseExportFile();

}  // namespace tomil

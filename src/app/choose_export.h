#pragma once

#include <string>

namespace tomil {

// The texts of the file chooser that the window program shows when it is started without an
// export, UTF-8; both windows take them from here.

// The chooser's title.
std::string ChooseExportTitle();
// The name of the entry that shows exports only (*.xml).
std::string ExportFilesName();
// The name of the entry that shows every file.
std::string AllFilesName();

}  // namespace tomil

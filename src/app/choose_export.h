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

// The folder the chooser opens in (ChooserStartFolder for this program): the exports' folder of
// the described layout where there is one, else documents, the user's documents (empty when the
// system cannot tell them, and when the program's own path cannot be told either).
std::string ChooserFolder(const std::string& documents);

}  // namespace tomil

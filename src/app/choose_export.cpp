#include "app/choose_export.h"

#include "base/translation.h"

namespace tomil {

std::string ChooseExportTitle() { return Translate("Choose a family-tree export"); }

std::string ExportFilesName() { return Translate("Exports (XML)"); }

std::string AllFilesName() { return Translate("All files"); }

}  // namespace tomil

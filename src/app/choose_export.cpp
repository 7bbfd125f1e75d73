#include "app/choose_export.h"

namespace tomil {

// English original: "Choose a family-tree export".
std::string ChooseExportTitle() { return "Выберите выгрузку родословного древа"; }

// English original: "Exports (XML)".
std::string ExportFilesName() { return "Выгрузки (XML)"; }

// English original: "All files".
std::string AllFilesName() { return "Все файлы"; }

}  // namespace tomil

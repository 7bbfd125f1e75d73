#include "app/choose_export.h"

#include <exception>
#include <filesystem>
#include <system_error>

#include "app/run_paths.h"
#include "base/translation.h"
#include "base/utf8_path.h"

namespace tomil {

std::string ChooseExportTitle() { return Translate("Choose a family-tree export"); }

std::string ExportFilesName() { return Translate("Exports (XML)"); }

std::string AllFilesName() { return Translate("All files"); }

std::string ChooserFolder(const std::string& documents) {
  std::string program;
  try {
    program = ProgramPath();
  } catch (const std::exception&) {
    // Without its own path the program still knows the user's documents.
    return documents;
  }
  return ChooserStartFolder(program, documents, [](const std::string& folder) {
    std::error_code ignored;
    return std::filesystem::is_directory(PathFromUtf8(folder), ignored);
  });
}

}  // namespace tomil

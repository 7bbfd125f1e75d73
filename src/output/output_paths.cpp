#include "output/output_paths.h"

#include <cerrno>

#include "base/errors.h"
#include "base/translation.h"
#include "output/output_folder_lock.h"
#include "output/own_files.h"
#include "platform/platform.h"

namespace tomil {

void CheckOutputPaths(const std::string& output_dir, const std::string& summary_path) {
  platform::CheckPathLimits(output_dir);
  platform::CheckPathLimits(platform::JoinPath(output_dir, kLockFileName));
  const std::string problem = platform::FileNameProblem(platform::FileNamePart(summary_path));
  if (!problem.empty()) {
    // TRANSLATORS: %2$s says what is wrong with the name.
    throw FileError(Format(Translate("cannot write the summary %1$s: its name, the source's, %2$s"),
                           summary_path, problem));
  }
  platform::CheckPathLimits(summary_path);
}

void CheckTempFolderExists(const Folder& folder, const std::string& source_path) {
  if (folder.IsOpen() || folder.Error() != ENOENT) return;
  throw FileError(Format(Translate("cannot write into %1$s: the folder does not exist; create a "
                                   "folder \"temp\" beside the export %2$s and run again"),
                         folder.Path(), source_path));
}

}  // namespace tomil

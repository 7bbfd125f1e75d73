#include "output/output_paths.h"

#include "base/errors.h"
#include "output/output_folder_lock.h"
#include "output/own_files.h"
#include "platform/platform.h"

namespace tomil {

void CheckOutputPaths(const std::string& output_dir, const std::string& summary_path) {
  platform::CheckPathLimits(output_dir);
  platform::CheckPathLimits(output_dir + kLockFileName);
  const std::string problem = platform::FileNameProblem(platform::FileNamePart(summary_path));
  if (!problem.empty()) {
    throw FileError("cannot write the summary " + summary_path + ": its name, the source's, " +
                    problem);
  }
  platform::CheckPathLimits(summary_path);
}

}  // namespace tomil

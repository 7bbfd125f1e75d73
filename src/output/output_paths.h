#pragma once

#include <string>

namespace tomil {

// Fails with FileError when the platform cannot take one of the paths of a run that are known
// before its source is read: the output folder (ending with a delimiter), its lock file, and the
// summary, whose path must be short enough and whose name, the source's, must be one the platform
// takes as it is (on Windows, no trailing dot or blank, which would make it another file's name).
// Called before anything is read or written, so that such a run fails at once, naming the path, not
// after the source has been read and many files have been written.
void CheckOutputPaths(const std::string& output_dir, const std::string& summary_path);

}  // namespace tomil

#pragma once

#include <string>

#include "platform/env.h"

namespace tomil {

// Fails with FileError when the platform cannot take one of the paths of a run that are known
// before its source is read: the output folder, its lock file, and the
// summary, whose path must be short enough and whose name, the source's, must be one the platform
// takes as it is (on Windows, no trailing dot or blank, which would make it another file's name).
// Called before anything is read or written, so that such a run fails at once, naming the path, not
// after the source has been read and many files have been written.
void CheckOutputPaths(const std::string& output_dir, const std::string& summary_path);

// Fails with FileError when the folder "temp" that the outputs go to beside the export could not
// be opened because it does not exist, saying to make it: the mistake a first run meets most.
void CheckTempFolderExists(const Folder& folder, const std::string& source_path);

}  // namespace tomil

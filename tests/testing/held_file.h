#pragma once

#include <string>
#include <string_view>

#include "output/atomic_file.h"
#include "platform/env.h"
#include "platform/platform.h"

namespace tomil::testing {

// A test's file by its path: its folder, held open as the converter holds its output folder, and
// its name there, which is how the converter reaches every file it writes.
struct HeldFile {
  explicit HeldFile(const std::string& path)
      : folder(std::string(platform::FolderPart(path))), name(platform::FileNamePart(path)) {}

  Folder folder;
  std::string name;
};

// WriteFileAtomically for the file at path.
inline FilePutInPlace WriteFileAt(Env& env, const std::string& path, std::string_view bytes,
                                  AtomicFile::Earlier known = AtomicFile::Earlier::Unknown) {
  const HeldFile file(path);
  return WriteFileAtomically(env, file.folder, file.name, bytes, known);
}

}  // namespace tomil::testing

#include "platform/platform.h"

namespace tomil::platform {

std::size_t FolderPartLength(std::string_view path) {
  for (std::size_t end = path.size(); end > 0; --end) {
    if (IsFolderDelimiter(path[end - 1])) return end;
  }
  return 0;
}

std::string_view FolderPart(std::string_view path) {
  return path.substr(0, FolderPartLength(path));
}

std::string_view FileNamePart(std::string_view path) { return path.substr(FolderPartLength(path)); }

std::string JoinPath(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (!path.empty() && !IsFolderDelimiter(path.back())) path += FolderSeparator();
  path += name;
  return path;
}

}  // namespace tomil::platform

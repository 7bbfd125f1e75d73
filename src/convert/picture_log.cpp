#include "convert/picture_log.h"

#include "platform/platform.h"

namespace tomil {

// By the name as the platform tells names apart: on Windows a person document "P_A.xml" is
// written over the picture "p_a.xml".
bool PictureLog::Record(const std::string& path, std::uint64_t source) {
  const auto [entry, added] = last_source_.try_emplace(platform::FileNameKey(path), source);
  if (!added && entry->second == source) return false;
  entry->second = source;
  return true;
}

void PictureLog::Forget(const std::string& path) {
  last_source_.erase(platform::FileNameKey(path));
}

}  // namespace tomil

#include "convert/picture_log.h"

#include "support/platform.h"

namespace tomil {

// By the name as the platform tells names apart: on Windows a person document "P_A.xml" is
// written over the picture "p_a.xml".
bool PictureLog::Holds(const std::string& path, std::uint64_t source) const {
  auto found = last_source_.find(platform::FileNameKey(path));
  return found != last_source_.end() && found->second == source;
}

void PictureLog::Record(const std::string& path, std::uint64_t source) {
  last_source_[platform::FileNameKey(path)] = source;
}

void PictureLog::Forget(const std::string& path) {
  last_source_.erase(platform::FileNameKey(path));
}

}  // namespace tomil

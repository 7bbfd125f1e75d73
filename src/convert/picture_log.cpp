#include "convert/picture_log.h"

namespace tomil {

bool PictureLog::Holds(const std::string& path, std::uint64_t source) const {
  auto found = last_source_.find(path);
  return found != last_source_.end() && found->second == source;
}

void PictureLog::Record(const std::string& path, std::uint64_t source) {
  last_source_[path] = source;
}

void PictureLog::Forget(const std::string& path) { last_source_.erase(path); }

}  // namespace tomil

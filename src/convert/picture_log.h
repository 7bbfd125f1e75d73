#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include "base/keyed_hash.h"

namespace tomil {

// Which source element each picture file of this run was last written from. A picture whose file
// already holds the same element's bytes, with nothing else written there since, need not be
// decoded and written again: the file would end the same.
class PictureLog {
 public:
  // Notes that the picture of the element source goes to path; false where the file there holds
  // that element's bytes already, with nothing else written there since.
  bool Record(const std::string& path, std::uint64_t source);
  // Something other than a picture was written at path.
  void Forget(const std::string& path);
  void Clear() { last_source_.clear(); }

 private:
  // By names the source chose: hashed under the process's key.
  std::unordered_map<std::string, std::uint64_t, KeyedHash, std::equal_to<>> last_source_;
};

}  // namespace tomil

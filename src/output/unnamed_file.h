#pragma once

#include <string>
#include <string_view>

#include "platform/env.h"

namespace tomil {

// A file without a name, written by one thread and given its name later, by another maybe: until
// then nobody sees it, and closed without a name it is gone, leaving nothing behind. Only where
// the platform has such files (Env::CreateUnnamed).
class UnnamedFile {
 public:
  UnnamedFile() = default;
  // A new empty file in folder; an empty UnnamedFile, with errno set, where none can be made.
  static UnnamedFile Create(Env& env, const Folder& folder);
  // A new file in folder that holds bytes, and its stamp taken once they are written (by the thread
  // that wrote them, so that the one that names the file need not); an empty UnnamedFile, with
  // nothing left behind, where that fails.
  static UnnamedFile WriteWhole(Env& env, const Folder& folder, std::string_view bytes);

  UnnamedFile(UnnamedFile&& other) noexcept;
  UnnamedFile& operator=(UnnamedFile&& other) noexcept;
  UnnamedFile(const UnnamedFile&) = delete;
  UnnamedFile& operator=(const UnnamedFile&) = delete;
  ~UnnamedFile() { Close(); }

  explicit operator bool() const { return fd_ >= 0; }
  int Descriptor() const { return fd_; }
  // What the file is once written whole (WriteWhole); one that is not Known otherwise.
  const platform::FileStamp& Stamp() const { return stamp_; }

  // Appends bytes: false, with errno set, when they cannot all be written.
  bool Write(std::string_view bytes);
  // The descriptor, which the caller closes from now on.
  int Release();
  void Close() noexcept;

 private:
  UnnamedFile(Env& env, int fd) : env_(&env), fd_(fd) {}

  Env* env_ = nullptr;
  int fd_ = -1;
  platform::FileStamp stamp_;
};

}  // namespace tomil

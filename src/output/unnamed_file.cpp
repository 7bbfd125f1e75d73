#include "output/unnamed_file.h"

#include <cerrno>
#include <utility>

namespace tomil {

UnnamedFile UnnamedFile::Create(Env& env, const Folder& folder) {
  const int fd = env.CreateUnnamed(folder);
  return fd >= 0 ? UnnamedFile(env, fd) : UnnamedFile();
}

UnnamedFile UnnamedFile::WriteWhole(Env& env, const Folder& folder, std::string_view bytes) {
  UnnamedFile file = Create(env, folder);
  if (file && !file.Write(bytes)) file.Close();
  if (file && !env.StampOf(file.fd_, file.stamp_)) file.stamp_ = {};
  return file;
}

UnnamedFile::UnnamedFile(UnnamedFile&& other) noexcept
    : env_(other.env_), fd_(std::exchange(other.fd_, -1)), stamp_(other.stamp_) {}

UnnamedFile& UnnamedFile::operator=(UnnamedFile&& other) noexcept {
  if (this != &other) {
    Close();
    env_ = other.env_;
    fd_ = std::exchange(other.fd_, -1);
    stamp_ = other.stamp_;
  }
  return *this;
}

bool UnnamedFile::Write(std::string_view bytes) { return WriteAll(*env_, fd_, bytes); }

int UnnamedFile::Release() { return std::exchange(fd_, -1); }

void UnnamedFile::Close() noexcept {
  if (fd_ < 0) return;
  const int saved_errno = errno;
  env_->Close(std::exchange(fd_, -1));
  errno = saved_errno;
}

}  // namespace tomil

#include "convert/files_written_here.h"

#include <algorithm>
#include <utility>

#include "platform/platform.h"

namespace tomil {
namespace {

// A file that waits for its job, counted among those waiting while it lives.
struct Waiting {
  Waiting(UnnamedFile written, std::shared_ptr<std::atomic<std::size_t>> count)
      : file(std::move(written)), waiting(std::move(count)) {
    waiting->fetch_add(1, std::memory_order_relaxed);
  }
  ~Waiting() { waiting->fetch_sub(1, std::memory_order_relaxed); }
  Waiting(const Waiting&) = delete;
  Waiting& operator=(const Waiting&) = delete;

  UnnamedFile file;
  std::shared_ptr<std::atomic<std::size_t>> waiting;
};

}  // namespace

FilesWrittenHere::FilesWrittenHere(Env& env)
    : env_(env), most_waiting_(std::min(kMostWaiting, platform::RaiseOpenFileLimit() / 4)) {}

std::shared_ptr<UnnamedFile> FilesWrittenHere::Write(const OutputQueue& queue, const Folder& folder,
                                                     std::string_view bytes) {
  if (waiting_->load(std::memory_order_relaxed) >= most_waiting_ || !queue.Behind()) return nullptr;
  UnnamedFile file = UnnamedFile::WriteWhole(env_, folder, bytes);
  if (!file) return nullptr;
  // One allocation for the file and its count; the pointer is to the file alone.
  auto waiting = std::make_shared<Waiting>(std::move(file), waiting_);
  return std::shared_ptr<UnnamedFile>(waiting, &waiting->file);
}

}  // namespace tomil

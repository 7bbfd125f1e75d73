#include "convert/files_written_here.h"

#include <utility>

namespace tomil {

std::shared_ptr<UnnamedFile> FilesWrittenHere::Write(const OutputQueue& queue,
                                                     const std::string& folder,
                                                     std::string_view bytes) {
  if (waiting_->load(std::memory_order_relaxed) >= kMostWaiting || !queue.Behind()) return nullptr;
  UnnamedFile file = UnnamedFile::WriteWhole(env_, folder, bytes);
  if (!file) return nullptr;
  waiting_->fetch_add(1, std::memory_order_relaxed);
  return std::shared_ptr<UnnamedFile>(new UnnamedFile(std::move(file)),
                                      [waiting = waiting_](UnnamedFile* done) {
                                        delete done;
                                        waiting->fetch_sub(1, std::memory_order_relaxed);
                                      });
}

}  // namespace tomil

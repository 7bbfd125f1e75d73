#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "output/output_queue.h"
#include "output/unnamed_file.h"
#include "platform/env.h"

namespace tomil {

// Whole files that the pass's thread writes itself while the output thread is behind: it would
// otherwise wait for room in the queue, or for the last jobs at the end of the pass. Each is
// written without a name, and its job, in its turn, only gives it its name, so that the disk goes
// through the same states as if the job had written it: should an earlier job fail, the jobs after
// it are dropped, and their files, never named, with them.
//
// Only where the platform has files without a name; each holds an open file until its job has run,
// so at most kMostWaiting of them wait at a time, and never more than a quarter of the files the
// process may hold open.
class FilesWrittenHere {
 public:
  static constexpr std::size_t kMostWaiting = 512;

  explicit FilesWrittenHere(Env& env);
  FilesWrittenHere(const FilesWrittenHere&) = delete;
  FilesWrittenHere& operator=(const FilesWrittenHere&) = delete;

  // The bytes, written into a file without a name in folder, when queue is behind and fewer than
  // the most wait; nothing otherwise, or when the writing fails: the job then writes the bytes
  // as any other, and fails, if it fails, in its turn.
  std::shared_ptr<UnnamedFile> Write(const OutputQueue& queue, const Folder& folder,
                                     std::string_view bytes);

 private:
  Env& env_;
  const std::size_t most_waiting_;
  // Shared with the files, which may outlive the pass's other members in jobs being dropped.
  const std::shared_ptr<std::atomic<std::size_t>> waiting_ =
      std::make_shared<std::atomic<std::size_t>>(0);
};

}  // namespace tomil

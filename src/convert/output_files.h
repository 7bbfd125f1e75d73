#pragma once

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/thread_annotations.h"
#include "convert/file_writer.h"
#include "convert/written_files.h"
#include "output/output_queue.h"
#include "output/output_record.h"
#include "platform/platform.h"

namespace tomil {

// The files a pass puts on the disk and who wrote each last, by their names in the output folder
// as the platform tells names apart; and how many were written anew or already held their bytes
// and stayed untouched. The pass's thread alone touches the names (the output jobs are given the
// two counters, not the whole); the output jobs count, and the pass reads the counts once its
// queue is drained, hence atomics, which no lock or role needs to guard.
// What each file of the pass is once its output job put it in place (its identity, size and time),
// by its number among the pass's files (WrittenFiles::LastNoted): what the record keeps, so that a
// later --prune removes a file only while it is still the one this pass left there. Told by the
// output jobs, in their order, so that the last write of a name is the one kept; read by the pass
// only once its queue is drained.
class FileStamps {
 public:
  void Note(std::uint32_t file, const platform::FileStamp& stamp) REQUIRES(output_thread) {
    if (file >= stamps_.size()) stamps_.resize(file + 1);
    stamps_[file] = stamp;
  }
  // The stamp of the file numbered file; one that is not Known where none was told.
  platform::FileStamp Of(std::uint32_t file) const NO_THREAD_SAFETY_ANALYSIS {
    return file < stamps_.size() ? stamps_[file] : platform::FileStamp{};
  }

 private:
  std::vector<platform::FileStamp> stamps_ GUARDED_BY(output_thread);
};

struct OutputFiles {
  WrittenFiles Names;
  FileStamps Stamps;
  std::atomic<std::size_t> Written{0};
  std::atomic<std::size_t> Unchanged{0};
  // The output folder's record of earlier runs of this export, as read when the pass began.
  OutputRecord Recorded;

  OutputFiles() = default;
  // What a pass that is over hands to its program (the output thread is done with it).
  OutputFiles(OutputFiles&& done) noexcept
      : Names(std::move(done.Names)),
        Stamps(std::move(done.Stamps)),
        Written(done.Written.load()),
        Unchanged(done.Unchanged.load()),
        Recorded(std::move(done.Recorded)) {}
  OutputFiles& operator=(OutputFiles&&) = delete;
};

// Where one file of the run replaces another file of the same run: a sentence that names the file
// in folder and both writers ("temp/p_photo.jpg: a picture written for person 7 (id 12) replaces
// another picture written for person 3 (id 5)"), or empty where the second write is no clash: the
// same picture again, or another picture of exactly the same bytes.
std::string DescribeClash(const std::string& folder, const FileWriter& earlier,
                          const FileWriter& later);

}  // namespace tomil

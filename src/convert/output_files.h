#pragma once

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "convert/file_writer.h"
#include "convert/written_files.h"

namespace tomil {

// The files a pass puts on the disk and who wrote each last, by their names in the output folder
// as the platform tells names apart; and how many were written anew or already held their bytes
// and stayed untouched. The pass's thread alone touches the names (the output jobs are given the
// two counters, not the whole); the output jobs count, and the pass reads the counts once its
// queue is drained, hence atomics, which no lock or role needs to guard.
struct OutputFiles {
  WrittenFiles Names;
  std::atomic<std::size_t> Written{0};
  std::atomic<std::size_t> Unchanged{0};
  // The file names that the output folder's record of earlier runs of this export listed when the
  // pass began; nothing where the folder held no record.
  std::optional<std::vector<std::string>> Recorded;

  OutputFiles() = default;
  // What a pass that is over hands to its program (the output thread is done with it).
  OutputFiles(OutputFiles&& done) noexcept
      : Names(std::move(done.Names)),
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

#pragma once

#include <atomic>
#include <cstddef>
#include <memory>

#include "convert/files_written_here.h"
#include "convert/output_files.h"
#include "convert/pass_options.h"
#include "convert/person_index.h"
#include "convert/picture_log.h"
#include "convert/pictures_written_ahead.h"
#include "convert/relative_contents.h"
#include "output/output_queue.h"
#include "platform/env.h"

namespace tomil {

struct ConversionState;
class PassListener;
struct SourceOfRun;

// The machinery of one pass over the state's source, which the pass owns and hands to the
// operations that need it: whom it tells, the lookups it builds, the files it writes and the queue
// that writes them. Everything here lives exactly as long as the pass.
class Pass {
 private:
  // The output folder that the pass opens itself where the program holds none: made first, gone
  // last, after every job that writes into it.
  Folder own_folder_;

 public:
  // Output waiting for the disk, at most; the pass waits for the disk beyond that.
  static constexpr std::size_t kMaxPendingOutput = 16 << 20;

  // For the run at the state's paths, whose source is source; looks whether the output folder
  // holds output already.
  Pass(const ConversionState& state, const PassOptions& options,
       std::shared_ptr<const SourceOfRun> source);
  Pass(const Pass&) = delete;
  Pass& operator=(const Pass&) = delete;

  // The output folder, held for the pass: every file the pass writes, reads or removes there is
  // reached through it by its name. The program's (PassOptions::OutputFolder), or the pass's own.
  const Folder& OutputFolder;
  // Whom the pass tells about its progress (a listener that hears nothing, where none was given).
  PassListener& Listener;
  // Every file the pass reads, writes, lists or locks goes through it.
  Env& System;
  const bool FailOnClash;
  const std::atomic<bool>* const StopRequested;
  // The source as the pass's output jobs know it, one copy shared by them all.
  const std::shared_ptr<const SourceOfRun> Source;
  // The output folder held no output when the pass began (HoldsOutput): a file the pass writes
  // there for the first time has nothing to compare with or replace.
  const bool OutputFolderFresh;

  // Built once from the source's person list.
  PersonIndex Persons;
  // The pictures the pass has written, so that an unchanged one is not written again.
  PictureLog Pictures;
  // The content of the persons copied into relative blocks lately, to be copied again as bytes.
  RelativeContents Relatives;
  // Every file the pass writes.
  OutputFiles Files;
  // The pictures written while the source was read, to be put in place by the output jobs; it
  // outlives the queue's jobs, which use it.
  PicturesWrittenAhead Ahead;
  // The person documents this thread writes itself while the queue is behind.
  FilesWrittenHere WrittenHere;
  // Where the pass sends its file writing, so that the disk works while it converts. A stop drops
  // the jobs not begun there, so that the pass ends at once.
  OutputQueue Output;
};

}  // namespace tomil

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "base/thread_annotations.h"
#include "output/atomic_file.h"
#include "output/output_queue.h"
#include "platform/env.h"
#include "xml/source_store.h"

namespace tomil {

// Pictures decoded and written while the source is still being read, when the output thread would
// otherwise wait for the parse: each into a file without a name, which the pass, when it comes to
// the picture, gives the picture's name, in the pass's order. The pass decides as before what is
// written where: a picture written ahead that the pass never comes to is never seen, and one that
// cannot be put in place is written by the pass as if it had not been written ahead.
//
// Only into an output folder that holds no output yet (a re-run compares its files instead), and
// only where the platform has files without a name.
class PicturesWrittenAhead {
 public:
  // Writes ahead only into a fresh folder: one that holds no output (HoldsOutput), through env.
  // The folder outlives this.
  PicturesWrittenAhead(Env& env, const Folder& folder, bool fresh_folder);
  // Closes the files the pass never took; unnamed, they are gone with that. Only once no output
  // job runs any more: the queue given to Offer must be gone first (the analysis does not look
  // into destructors, so the order in which the two are made is what keeps this).
  ~PicturesWrittenAhead();
  PicturesWrittenAhead(const PicturesWrittenAhead&) = delete;
  PicturesWrittenAhead& operator=(const PicturesWrittenAhead&) = delete;

  // What the parse tells of every element that ends: a picture goes to the queue to be written,
  // unless the queue is full (the pass then writes it). Empty where nothing is written ahead.
  ElementEnded Offer(OutputQueue& queue);

  // On the output thread: puts the picture of the element (XmlNode::Identity) written ahead in
  // place as the file name of the folder, exactly as WriteFileAtomically would put its bytes there:
  // whether it was written or the file there held those bytes already, and what the file is now.
  // Nothing when none was written ahead or it cannot be used: the pass then writes the picture
  // itself.
  std::optional<FilePutInPlace> PutInPlace(std::uint64_t element, const std::string& name)
      REQUIRES(output_thread);

 private:
  void WriteAhead(const StoreText& text, SourceStore::Index element) REQUIRES(output_thread);

  Env& env_;
  const Folder& folder_;
  const bool enabled_;
  const std::size_t most_open_;
  // The files written ahead and not yet taken, by element, and whether the folder turned out to
  // take no unnamed files: made empty by the pass's thread, touched by the output jobs only.
  struct Written {
    int fd;
    platform::FileStamp stamp;
  };
  std::unordered_map<std::uint64_t, Written> written_ GUARDED_BY(output_thread);
  bool gave_up_ GUARDED_BY(output_thread) = false;
};

}  // namespace tomil

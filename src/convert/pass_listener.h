#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tomil {

// What the conversion pass tells the program that runs it. The window shows it; the command line
// prints it. The pass knows nothing else of either. Everything is called on the pass's thread.
class PassListener {
 public:
  virtual ~PassListener() = default;

  // While the source is parsed: bytes of it read so far, of total (the file's size, 0 when it
  // cannot be told).
  virtual void SourceRead(std::uint64_t /*bytes*/, std::uint64_t /*total*/) {}

  // The person at position (counting from 0) of count persons is about to be converted; called
  // for skipped persons too.
  virtual void PersonStarted(std::size_t position, std::size_t count) = 0;

  // The person at position is done: converted, or skipped by the selection of placed persons.
  virtual void PersonDone(std::size_t /*position*/, bool /*converted*/) {}

  // A picture was handed to the disk to be decoded and written. A picture that the run does not
  // write again (the same element to the same path) is not told.
  virtual void PictureWritten() {}

  // One file of the run replaces another file of the same run, as described, which loses the
  // earlier one: a sentence naming the file and both writers. Told before the file is written.
  virtual void FileClash(const std::string& /*message*/) {}

  // The output folder's record of earlier runs of the export cannot be trusted or read: a
  // sentence naming it, what is wrong and what the run does about it. Told before the persons; or,
  // where the record of a stopped pass could not be written, as it ends.
  virtual void RecordProblem(const std::string& /*message*/) {}

  // On just before the person loop; off after the summary is written, or when the pass fails
  // after it was switched on (before the failure reaches the caller).
  virtual void BusyChanged(bool busy) = 0;

  // The files of a pass that succeeded are on the disk: how many were written anew, and how many
  // already held exactly their bytes and were left untouched. Called just before Finished.
  virtual void FilesTallied(std::size_t /*written*/, std::size_t /*unchanged*/) {}

  // The pass is done: the summary is written, or there was no source to convert.
  virtual void Finished() = 0;
};

}  // namespace tomil

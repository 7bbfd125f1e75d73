#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "base/errors.h"
#include "output/unnamed_file.h"
#include "platform/env.h"
#include "platform/platform.h"

namespace tomil {

// A step of writing an output file failed for a reason the system gave. The message names the file;
// the step and the reason are kept apart too, so that a writer may tell of the file in words of its
// own (as the summary, say).
class OutputFileError : public FileError {
 public:
  enum class Step { Create, ReadBack, Write, Replace, Rename };
  OutputFileError(Step step, const std::string& message, std::string reason)
      : FileError(message), step_(step), reason_(std::move(reason)) {}

  Step FailedStep() const { return step_; }
  const std::string& Reason() const { return reason_; }

 private:
  Step step_;
  std::string reason_;
};

// An output file that appears under its name only when complete. It is written to a temporary
// file in the target's folder, one without a name where the platform has such files and nothing is
// at the target, and put in place on Commit, renamed over an earlier file of that name; until then
// an earlier file stays intact, and a failure or a destructor without Commit removes the temporary.
//
// A re-run writes mostly what is there already. While the bytes written are exactly those of the
// regular file at the target, nothing is written: they are compared with it as they come, a piece
// at a time. Only where they differ is the temporary file made, and the part both share copied
// into it from the earlier file. A file that would end exactly as it is stays untouched: same
// bytes, same time, no temporary file, no rename. Every call reaches the disk through env.
class AtomicFile {
 public:
  // What the writer knows of an earlier file at the target. None: nothing of that name is there,
  // in any case, so none is looked for; should something appear there meanwhile, it is replaced all
  // the same (on Windows under that file's spelling of the name, should it differ in case).
  enum class Earlier { Unknown, None };

  // The file name in folder, which outlives the AtomicFile.
  AtomicFile(Env& env, const Folder& folder, std::string name, Earlier known = Earlier::Unknown);
  AtomicFile(Env& env, Folder&& folder, std::string name, Earlier known = Earlier::Unknown) = delete;
  // The file's bytes, all of them, written already into written (on another thread, say): Commit
  // gives it the target's name, or replaces whatever came there meanwhile, as for Earlier::None.
  AtomicFile(Env& env, const Folder& folder, std::string name, UnnamedFile written);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // The bytes go on to the file at once, without a copy: the converter hands over whole files or
  // large pieces of one, so a buffer would only copy them. While they match the earlier file, they
  // are only compared.
  void Write(std::string_view bytes);
  // True when the file was put in place, false when it already held exactly these bytes.
  bool Commit();

  // The target's path, which messages name.
  const std::string& Target() const { return target_; }
  // After Commit: what the file at the target is (its identity, size and time), which the record
  // of the run keeps; a stamp that is not Known where the system could not tell.
  const platform::FileStamp& Stamp() const { return stamp_; }

 private:
  void CreateTemporary(bool target_exists);
  template <typename MakeAt>
  void TakeTemporaryName(MakeAt make_at);
  bool LinkedAtTarget();
  bool Comparing() const;
  bool EarlierContinuesWith(std::string_view bytes);
  void Diverge();
  void CloseEarlier() noexcept;
  void KeepSpelling();
  void WriteAll(std::string_view bytes);
  void Discard() noexcept;
  [[noreturn]] void Fail(OutputFileError::Step step, int error);

  Env& env_;
  const Folder& folder_;
  std::string name_;
  std::string target_;
  std::string temporary_;    // a name in the folder
  const bool earlier_none_;  // Earlier::None was known
  int fd_ = -1;
  // The regular file at the target while the new bytes are its bytes so far.
  int earlier_ = -1;
  platform::FileStamp earlier_stamp_;
  std::uint64_t matched_ = 0;
  std::string compared_;
  platform::FileStamp stamp_;
};

// What became of an output file: written anew, or left as it was since it held its bytes already;
// and what the file at its name is now.
struct FilePutInPlace {
  bool written = false;
  platform::FileStamp stamp;
};

// Commits file (AtomicFile::Commit) and tells what became of it.
FilePutInPlace CommitFile(AtomicFile& file);

// Writes bytes to the file name in folder atomically, as one AtomicFile; written is false when the
// file held them already.
FilePutInPlace WriteFileAtomically(Env& env, const Folder& folder, const std::string& name,
                                   std::string_view bytes,
                                   AtomicFile::Earlier known = AtomicFile::Earlier::Unknown);

}  // namespace tomil

#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "output/atomic_file.h"
#include "platform/env.h"
#include "platform/platform.h"

namespace tomil {

// The record a run keeps in its output folder of the files it wrote there for one export (one
// summary name): what a later run may remove as its own stale outputs, and nothing else. Two
// exports that share a folder keep two records.
//
// Each file is recorded with what tells it apart from any later file of that name: its identity,
// size and time when the run left it. A later run removes a recorded file only while all of these
// still match; a file that someone saved or changed under that name since is not the run's any
// more.

// A file as a run left it: its name in the folder and its stamp then. A stamp that is not Known
// (the system could not tell it, or an earlier version of the converter kept none) matches no
// file.
struct RecordedFile {
  std::string name;
  platform::FileStamp stamp;
};

// What a record holds, as far as it can be trusted: nothing at all unless every line of it is
// sound.
struct OutputRecord {
  enum class State {
    None,        // there is no record
    Read,        // files holds what it lists
    Damaged,     // it is no record of this export that can be trusted; problem says why
    Unreadable,  // it is there but cannot be read, or is no regular file; problem says why
  };
  State state = State::None;
  std::vector<RecordedFile> files;
  // A whole sentence naming the record, for Damaged and Unreadable.
  std::string problem;
};

// Reads the record named name in folder (a RecordName), which must be a regular file (never read
// through a link) whose heading names the summary whose record that name is. Its heading is read
// first, and a record larger than its folder could need is refused without being read whole; a line
// that is not a stamp and a plain file name of the folder (one that could lead out of it, holds a
// NUL, or names a file of the converter's own) makes the whole record Damaged.
// Whose: Ours for the record a run trusts to remove files by, which another user's could make it
// remove anyone's (Unreadable, naming its owner); Anyone's for another export's record, which only
// keeps files from being removed.
enum class RecordOwner { Ours, Anyone };
OutputRecord ReadOutputRecord(Env& env, const Folder& folder, const std::string& name,
                              RecordOwner owner = RecordOwner::Ours);

// Writes the record of the summary named summary_name into folder atomically, as every output file
// is written, a piece at a time: a record of a large tree names a million files, and is never
// held whole. Files are added in the order of their names, each name once.
class OutputRecordWriter {
 public:
  // The folder outlives the writer.
  OutputRecordWriter(Env& env, const Folder& folder, std::string_view summary_name);
  OutputRecordWriter(Env& env, Folder&& folder, std::string_view summary_name) = delete;
  void Add(std::string_view name, const platform::FileStamp& stamp);
  // Puts the record in place, hidden where the platform marks files so (see platform::Hide).
  void Commit();

 private:
  void WriteIfFull();

  Env& env_;
  const Folder& folder_;
  std::string name_;
  AtomicFile file_;
  std::string piece_;
};

}  // namespace tomil

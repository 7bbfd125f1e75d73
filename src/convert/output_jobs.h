#pragma once

#include <cstddef>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/errors.h"
#include "base/translation.h"
#include "convert/conversion_error.h"
#include "convert/conversion_state.h"
#include "convert/pass.h"
#include "output/atomic_file.h"
#include "output/output_queue.h"
#include "platform/platform.h"

namespace tomil {

// The run's source as its output jobs know it: the path, which their failures name, and which
// file it is, so that no output of the run ever replaces it, however the two are reached.
struct SourceOfRun {
  std::string path;
  std::optional<platform::FileIdentity> identity;
};

// Fails with FileError when the file name in folder is the source itself: another name for it, a
// link to it, a second hard link. message: the (translated) message, with the file's path and then
// the source's.
void RefuseToReplaceTheSource(Env& env, const SourceOfRun& source, const Folder& folder,
                              const std::string& name, const char* message);

// Why name cannot be an output's name in the output folder: one the platform cannot take, or one
// the converter keeps for its own files; empty when it can.
std::string OutputNameProblem(std::string_view name);

// The failure of output work submitted for the person at position, named as that person's.
[[noreturn]] void ThrowAsPersonsFailure(const std::string& source, std::size_t position,
                                        const std::string& id, const std::exception& failure);

// Runs work that writes an output file on the pass's output queue, so that the disk works while
// the next persons are converted. A queued failure names the person that the work was submitted
// for, as it would had it failed at once. The work goes to the queue as it is, in one job with what
// names the person: one allocation per job.
template <typename Work>
void SubmitOutput(const ConversionState& state, Pass& pass, std::size_t cost, Work work) {
  pass.Output.Submit(cost, [work = std::move(work), source = pass.Source,
                            position = state.PersonPosition, id = state.PersonId]() mutable {
    try {
      work();
    } catch (const ConversionError&) {
      throw;
    } catch (const Interrupted&) {
      throw;
    } catch (const std::exception& failure) {
      ThrowAsPersonsFailure(source->path, position, id, failure);
    }
  });
}

// The name of the file in the output folder that a write at path lands in: path's own name, or,
// where the platform finds a file there under it that has a name of its own (a Windows short name:
// "PHOTOO~1.JPG" for "photo of grandpa.jpg"), that file's name. Only a name that may be such waits
// for the outputs submitted before it to be on the disk, where the write will find them; any other
// costs nothing.
std::string FileNameFound(const ConversionState& state, Pass& pass, const std::string& path);

// Notes that the pass writes a file at path now, for the person at hand (a picture: of the
// element picture); whether it is the first write of that file (FileNameFound) in the pass. Where
// it replaces a file the pass wrote before from something else, tells the listener, or with
// FailOnClash fails with FileError before anything is written.
bool NoteFileWritten(const ConversionState& state, Pass& pass, const std::string& path,
                     FileWriter::Kind kind, const XmlNode& picture = XmlNode());

// With FailOnClash, fails as NoteFileWritten would for a file of kind at path, without noting it:
// a person whose document would replace another output ends the pass before any of its pictures
// is written.
void CheckForClash(const ConversionState& state, Pass& pass, const std::string& path,
                   FileWriter::Kind kind);

// Notes the file at path, which lands in the file named file (FileNameFound), as NoteFileWritten
// does, and sets first to what it returns; what the write of that file is told of an earlier file
// there: none in a fresh output folder the first time the pass writes that file.
AtomicFile::Earlier NoteOutput(const ConversionState& state, Pass& pass, const std::string& path,
                               std::string_view file, FileWriter::Kind kind, const XmlNode& picture,
                               bool& first);

// Runs write(env, folder, name, known) for the file at path (in the output folder, name being its
// name there) as SubmitOutput runs work, once the pass noted that file last (NoteOutput); write
// returns what became of the file (FilePutInPlace). The file counts among the run's files, written
// or unchanged, and its stamp is kept for the record.
template <typename Write>
void SubmitWrite(const ConversionState& state, Pass& pass, const std::string& path,
                 AtomicFile::Earlier known, std::size_t cost, Write write) {
  SubmitOutput(
      state, pass, cost,
      [&files = pass.Files, number = pass.Files.Names.LastNoted(), &env = pass.System,
       &folder = pass.OutputFolder, source = pass.Source,
       name = path.substr(state.OutputDir.size()), write = std::move(write), known]() mutable {
        output_thread.AssertHeld();
        // Where nothing can be there, nothing there can be the source.
        if (known == AtomicFile::Earlier::Unknown) {
          RefuseToReplaceTheSource(
              env, *source, folder, name,
              Translate("cannot write %1$s: it would replace the source %2$s, which is the same "
                        "file by another name; nothing was written"));
        }
        const FilePutInPlace put = write(env, folder, name, known);
        ++(put.written ? files.Written : files.Unchanged);
        files.Stamps.Note(number, put.stamp);
      });
}

// Runs write(env, folder, name, known) for the file at path, which lands in the file named file
// (FileNameFound; written as kind, a picture from the element picture), as SubmitWrite does, once
// noted (NoteOutput). Returns whether the pass writes that file for the first time.
template <typename Write>
bool SubmitFileOutput(const ConversionState& state, Pass& pass, const std::string& path,
                      std::string_view file, FileWriter::Kind kind, const XmlNode& picture,
                      std::size_t cost, Write write) {
  bool first = false;
  const AtomicFile::Earlier known = NoteOutput(state, pass, path, file, kind, picture, first);
  SubmitWrite(state, pass, path, known, cost, std::move(write));
  return first;
}

// Submits a file whose bytes are all at hand, as SubmitFileOutput does. Where nothing can be at
// path and the output thread is behind, the file is written on this thread, without a name, and
// its job only names it (FilesWrittenHere); only otherwise are the bytes copied for the job.
bool SubmitWholeFile(const ConversionState& state, Pass& pass, const std::string& path,
                     FileWriter::Kind kind, std::string_view bytes);

}  // namespace tomil

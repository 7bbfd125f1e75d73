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

// Fails with FileError when the file at path is the source itself: another name for it, a link to
// it, a second hard link. message: the (translated) message, with the path and then the source's.
void RefuseToReplaceTheSource(Env& env, const SourceOfRun& source, const std::string& path,
                              const char* message);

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

// Notes that the pass writes a file at path now, for the person at hand (a picture: of the
// element picture); whether it is the first file of that name the pass writes. Where it replaces a
// file the pass wrote before from something else, tells the listener, or with FailOnClash fails
// with FileError before anything is written.
bool NoteFileWritten(const ConversionState& state, Pass& pass, const std::string& path,
                     FileWriter::Kind kind, const XmlNode& picture = XmlNode());

// With FailOnClash, fails as NoteFileWritten would for a file of kind at path, without noting it:
// a person whose document would replace another output ends the pass before any of its pictures
// is written.
void CheckForClash(const ConversionState& state, const Pass& pass, const std::string& path,
                   FileWriter::Kind kind);

// Runs write(env, known) for the file at path (written as kind, a picture from the element
// picture), which returns false when the file held its bytes already, as SubmitOutput runs work;
// the file counts among the run's files, written or unchanged. The write is told what is known of
// an earlier file there: none in a fresh output folder the first time the pass writes that name.
// Returns whether it is that first time.
template <typename Write>
bool SubmitFileOutput(const ConversionState& state, Pass& pass, const std::string& path,
                      FileWriter::Kind kind, const XmlNode& picture, std::size_t cost,
                      Write write) {
  const bool first = NoteFileWritten(state, pass, path, kind, picture);
  const AtomicFile::Earlier known =
      first && pass.OutputFolderFresh ? AtomicFile::Earlier::None : AtomicFile::Earlier::Unknown;
  SubmitOutput(
      state, pass, cost,
      [&written = pass.Files.Written, &unchanged = pass.Files.Unchanged, &env = pass.System,
       source = pass.Source, path, write = std::move(write), known]() mutable {
        // Where nothing can be there, nothing there can be the source.
        if (known == AtomicFile::Earlier::Unknown) {
          RefuseToReplaceTheSource(
              env, *source, path,
              Translate("cannot write %1$s: it would replace the source %2$s, which is the same "
                        "file by another name; nothing was written"));
        }
        ++(write(env, known) ? written : unchanged);
      });
  return first;
}

}  // namespace tomil

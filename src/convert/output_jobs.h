#pragma once

#include <cstddef>
#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "convert/conversion_error.h"
#include "convert/conversion_state.h"
#include "support/atomic_file.h"
#include "support/errors.h"
#include "support/output_queue.h"

namespace tomil {

// The failure of output work submitted for the person at position, named as that person's.
[[noreturn]] void ThrowAsPersonsFailure(const std::string& source, std::size_t position,
                                        const std::string& id, const std::exception& failure);

// Runs work that writes an output file: on the run's output queue when the pass has one, so that
// the disk works while the next persons are converted, and at once otherwise. A queued failure
// names the person that the work was submitted for, as it would had it failed at once. The work
// goes to the queue as it is, in one job with what names the person: one allocation per job.
template <typename Work>
void SubmitOutput(ConversionState& state, std::size_t cost, Work work) {
  if (state.Output == nullptr) {
    work();
    return;
  }
  state.Output->Submit(cost, [work = std::move(work), source = state.SharedSourcePath,
                              position = state.PersonPosition, id = state.PersonId]() mutable {
    try {
      work();
    } catch (const ConversionError&) {
      throw;
    } catch (const Interrupted&) {
      throw;
    } catch (const std::exception& failure) {
      ThrowAsPersonsFailure(*source, position, id, failure);
    }
  });
}

// Notes that the pass writes a file at path now; whether it is the first file of that name the
// pass writes.
bool NoteFileWritten(ConversionState& state, const std::string& path);

// Runs write(known) for the file at path, which returns false when the file held its bytes
// already, as SubmitOutput runs work; the file counts among the run's files, written or unchanged.
// The write is told what is known of an earlier file there: none in a fresh output folder the
// first time the pass writes that name. Returns whether it is that first time.
template <typename Write>
bool SubmitFileOutput(ConversionState& state, const std::string& path, std::size_t cost,
                      Write write) {
  const bool first = NoteFileWritten(state, path);
  const AtomicFile::Earlier known =
      first && state.OutputFolderFresh ? AtomicFile::Earlier::None : AtomicFile::Earlier::Unknown;
  SubmitOutput(state, cost, [&files = state.Files, write = std::move(write), known]() mutable {
    ++(write(known) ? files.Written : files.Unchanged);
  });
  return first;
}

}  // namespace tomil

#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "convert/conversion_state.h"
#include "support/atomic_file.h"

namespace tomil {

// Runs work that writes an output file: on the run's output queue when the pass has one, so that
// the disk works while the next persons are converted, and at once otherwise. A queued failure
// names the person that the work was submitted for, as it would had it failed at once.
void SubmitOutput(ConversionState& state, std::size_t cost, std::function<void()> work);

// Runs work that writes the file at path, which returns false when the file held its bytes
// already, as SubmitOutput does; the file counts among the run's files, written or unchanged. The
// work is told what is known of an earlier file there: none in a fresh output folder, the first
// time the pass writes that name.
void SubmitFileOutput(ConversionState& state, const std::string& path, std::size_t cost,
                      std::function<bool(AtomicFile::Earlier)> write);

}  // namespace tomil

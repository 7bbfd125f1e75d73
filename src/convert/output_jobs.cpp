#include "convert/output_jobs.h"

#include "convert/conversion_error.h"
#include "support/output_queue.h"
#include "support/platform.h"

namespace tomil {

void SubmitOutput(ConversionState& state, std::size_t cost, std::function<void()> work) {
  if (state.Output == nullptr) {
    work();
    return;
  }
  state.Output->Submit(cost, [work = std::move(work), source = state.SourcePath,
                              position = state.PersonPosition, id = state.PersonId] {
    try {
      work();
    } catch (const ConversionError&) {
      throw;
    } catch (const Interrupted&) {
      throw;
    } catch (const std::exception& failure) {
      throw ConversionError(source, position, id, true, DescribeFailure(failure));
    }
  });
}

void SubmitFileOutput(ConversionState& state, const std::string& path, std::size_t cost,
                      std::function<bool(AtomicFile::Earlier)> write) {
  const bool first = state.Files.Names.insert(platform::FileNameKey(path)).second;
  const AtomicFile::Earlier target =
      first && state.OutputFolderFresh ? AtomicFile::Earlier::None : AtomicFile::Earlier::Unknown;
  SubmitOutput(state, cost, [&files = state.Files, write = std::move(write), target] {
    ++(write(target) ? files.Written : files.Unchanged);
  });
}

}  // namespace tomil

#include "convert/output_jobs.h"

#include "support/platform.h"

namespace tomil {

void ThrowAsPersonsFailure(const std::string& source, std::size_t position, const std::string& id,
                           const std::exception& failure) {
  std::throw_with_nested(ConversionError(source, position, id, true, DescribeFailure(failure)));
}

bool NoteFileWritten(ConversionState& state, const std::string& path) {
  return state.Files.Names.insert(platform::FileNameKey(path)).second;
}

}  // namespace tomil

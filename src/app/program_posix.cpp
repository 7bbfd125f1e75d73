#include <filesystem>
#include <system_error>

#include "app/run_paths.h"
#include "base/errors.h"
#include "base/translation.h"
#include "platform/platform.h"

namespace tomil {

std::string ProgramPath() {
  std::error_code error;
  const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || path.empty()) {
    const std::string reason =
        error ? platform::ErrorText(error.value()) : Translate("the link is empty");
    throw Error(
        Format(Translate("cannot find the program's own file: reading /proc/self/exe failed: %s"),
               reason));
  }
  return path.string();
}

std::vector<std::string> CommandLineArguments(int argc, const char* const* argv) {
  return ProgramArguments(argc, argv);
}

}  // namespace tomil

#include "base/errors.h"

#include <filesystem>
#include <new>
#include <system_error>

#include "base/system_error_text.h"
#include "base/translation.h"
#include "base/utf8_path.h"

namespace tomil {
namespace {

// A failure the standard library reports with an errno value of the system (a file system call,
// a thread that could not start), in our words where we have them; its own English text else.
std::string DescribeSystemError(const std::system_error& failure) {
  const std::error_condition condition = failure.code().default_error_condition();
  const std::string reason = condition.category() == std::generic_category()
                                 ? CommonSystemErrorText(condition.value())
                                 : std::string();
  if (reason.empty()) return failure.what();
  const auto* file = dynamic_cast<const std::filesystem::filesystem_error*>(&failure);
  if (file == nullptr || file->path1().empty()) return reason;
  return Format(Translate("%1$s: %2$s"), Utf8FromPath(file->path1()), reason);
}

}  // namespace

std::string DescribeFailure(const std::exception& failure) {
  // A container or text that cannot grow any further reports a length error: memory, in effect.
  if (dynamic_cast<const std::bad_alloc*>(&failure) != nullptr ||
      dynamic_cast<const std::length_error*>(&failure) != nullptr) {
    return Translate("out of memory");
  }
  if (const auto* system = dynamic_cast<const std::system_error*>(&failure)) {
    return DescribeSystemError(*system);
  }
  return failure.what();
}

}  // namespace tomil

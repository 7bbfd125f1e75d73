#include "base/errors.h"

#include <new>

#include "base/translation.h"

namespace tomil {

std::string DescribeFailure(const std::exception& failure) {
  // A container or text that cannot grow any further reports a length error: memory, in effect.
  if (dynamic_cast<const std::bad_alloc*>(&failure) != nullptr ||
      dynamic_cast<const std::length_error*>(&failure) != nullptr) {
    return Translate("out of memory");
  }
  return failure.what();
}

}  // namespace tomil

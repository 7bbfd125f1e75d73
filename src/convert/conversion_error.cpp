#include "convert/conversion_error.h"

namespace tomil {
namespace {

std::string Describe(const std::string& source, std::size_t position, const std::string& id,
                     bool has_id, const std::string& reason) {
  std::string text =
      "cannot convert " + source + ", person at position " + std::to_string(position);
  if (has_id) text += " (id \"" + id + "\")";
  return text + ": " + reason;
}

}  // namespace

ConversionError::ConversionError(const std::string& source, std::size_t position, std::string id,
                                 bool has_id, const std::string& reason)
    : Error(Describe(source, position, id, has_id, reason)),
      position_(position),
      id_(std::move(id)) {}

std::string DescribePassFailure(const std::string& source, const std::exception& failure) {
  if (dynamic_cast<const Error*>(&failure) != nullptr) return failure.what();
  return "cannot convert " + source + ": " + DescribeFailure(failure);
}

}  // namespace tomil

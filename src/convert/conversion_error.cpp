/*
 * Builds the translated messages for a failed pass, naming the person where one was at hand and
 * otherwise just the source.
 */
#include "convert/conversion_error.h"

#include "base/translation.h"

namespace tomil {
namespace {

// The position is printed as ConvertTree counts it: the first person is 0.
std::string Describe(const std::string& source, std::size_t position, const std::string& id,
                     bool has_id, const std::string& reason) {
  // The flag decides, not emptiness: an id read as empty text still shows as (id "").
  if (!has_id) {
    return Format(Translate("cannot convert %1$s, person at position %2$d: %3$s"), source, position,
                  reason);
  }
  return Format(Translate("cannot convert %1$s, person at position %2$d (id \"%3$s\"): %4$s"),
                source, position, id, reason);
}

}  // namespace

// The base is initialized first, so Describe reads id before it is moved from.
ConversionError::ConversionError(const std::string& source, std::size_t position, std::string id,
                                 bool has_id, const std::string& reason)
    : Error(Describe(source, position, id, has_id, reason)),
      position_(position),
      id_(std::move(id)) {}

std::string DescribePassFailure(const std::string& source, const std::exception& failure) {
  // ConversionError passes here too, so the source is not named twice.
  if (dynamic_cast<const Error*>(&failure) != nullptr) return failure.what();
  return Format(Translate("cannot convert %1$s: %2$s"), source, DescribeFailure(failure));
}

}  // namespace tomil

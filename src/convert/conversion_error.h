#pragma once

#include <cstddef>
#include <exception>
#include <string>

#include "base/errors.h"

namespace tomil {

// A failure while one person was converted: the message names the source, the person's position
// and, once it was read, the person's id before the reason. Thrown with the failure it tells of
// nested (std::throw_with_nested), so that the failure's kind stays known (HoldsFailure).
class ConversionError : public Error {
 public:
  ConversionError(const std::string& source, std::size_t position, std::string id, bool has_id,
                  const std::string& reason);

  std::size_t Position() const { return position_; }
  const std::string& PersonId() const { return id_; }

 private:
  std::size_t position_;
  std::string id_;
};

// A failure of the summary, the file of the whole run and of no person: told as it is, never as the
// failure of the person at hand when it came to light (the summary is written in pieces while the
// persons are converted, and a piece that failed is told at the next file submitted).
class SummaryError : public FileError {
 public:
  using FileError::FileError;
};

// The message for a failure that ended a pass over source: our own errors are complete as they
// are; any other failure (out of memory, say) is told in words after the source's name.
std::string DescribePassFailure(const std::string& source, const std::exception& failure);

}  // namespace tomil

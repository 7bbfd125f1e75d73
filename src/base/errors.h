#pragma once

#include <exception>
#include <stdexcept>
#include <string>

namespace tomil {

// Every failure of the converter is one of these. The message is complete on its own: it says
// what failed and on which file, so that the window and the command line can show it unchanged.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The source could not be parsed, or a document could not be built or written as XML.
class XmlError : public Error {
 public:
  using Error::Error;
};

// A value had the wrong form: an absent attribute read as text, text that is no number.
class ValueError : public Error {
 public:
  using Error::Error;
};

// An output file could not be created, written or put in place, or its name was refused.
class FileError : public Error {
 public:
  using Error::Error;
};

// The source no longer holds a text the parse found in it: it was changed or cut short while the
// conversion ran. A kind of its own, so that it is told apart from a message that merely quotes
// these words (an id, say).
class SourceChanged : public FileError {
 public:
  using FileError::FileError;
};

// The run was asked to stop (an interrupt from the terminal, say) and stopped where it was safe.
// No failure, so no Error: a handler of failures does not take it for one, though one that takes
// any std::exception still has to let it through.
class Interrupted : public std::exception {
 public:
  const char* what() const noexcept override { return "interrupted"; }
};

// A failure told in words a person understands: our own errors say what they say; running out of
// memory says so, whatever the library calls it.
std::string DescribeFailure(const std::exception& failure);

// Whether failure is of the kind Kind, or tells of one: an error that names where a failure
// happened (the person at hand, say) keeps the failure as its nested exception.
template <typename Kind>
bool HoldsFailure(const std::exception& failure) {
  if (dynamic_cast<const Kind*>(&failure) != nullptr) return true;
  try {
    std::rethrow_if_nested(failure);
  } catch (const std::exception& cause) {
    return HoldsFailure<Kind>(cause);
  } catch (...) {
  }
  return false;
}

}  // namespace tomil

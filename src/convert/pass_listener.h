#pragma once

#include <cstddef>

namespace tomil {

// What the conversion pass tells the program that runs it. The window shows it; the command line
// prints it. The pass knows nothing else of either.
class PassListener {
 public:
  virtual ~PassListener() = default;

  // The person at position (counting from 0) of count persons is about to be converted; called
  // for skipped persons too.
  virtual void PersonStarted(std::size_t position, std::size_t count) = 0;

  // On just before the person loop; off after the summary is written, or when the pass fails
  // after it was switched on (before the failure reaches the caller).
  virtual void BusyChanged(bool busy) = 0;

  // The pass is done: the summary is written, or there was no source to convert.
  virtual void Finished() = 0;
};

}  // namespace tomil

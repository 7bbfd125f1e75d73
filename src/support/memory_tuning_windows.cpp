#include "support/memory_tuning.h"

namespace tomil {

// The tuning is for glibc's allocator on Linux, whose heap gives memory back and faults it in
// again page by page; Windows's heap keeps freed memory for the process on its own, and nothing has
// measured a gain from tuning it.
void TuneAllocatorForConversion() {}

void PrefaultHeap(std::size_t /*bytes*/, const std::atomic<bool>& /*stop*/) {}

}  // namespace tomil

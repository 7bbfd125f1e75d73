#include "support/memory_tuning.h"

#include <malloc.h>

namespace tomil {

void TuneAllocatorForConversion() {
  // Keep up to 256 MiB of freed heap for reuse, grow the heap 16 MiB at a time, and map separately
  // only blocks of 32 MiB or more (huge pictures), so that ordinary pictures' buffers are reused.
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  mallopt(M_TOP_PAD, 16 << 20);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
}

}  // namespace tomil

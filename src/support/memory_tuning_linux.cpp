#include "support/memory_tuning.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace tomil {
namespace {

// Address space the heap takes in one step at start; untouched parts cost no memory.
constexpr int kHeapReservation = 1 << 30;
// Growth of the heap beyond that reservation, and the largest block taken from the heap: bigger
// ones (huge pictures) are mapped on their own and given back when freed.
constexpr int kHeapGrowth = 16 << 20;
constexpr int kSeparateMapping = 32 << 20;
// Freed heap is never given back during a run: the next person reuses it, and giving back the top
// would drop the reservation's huge pages.
constexpr int kNeverTrim = 0x7fffffff;

std::uintptr_t PageAligned(std::uintptr_t address) {
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  return (address + page - 1) & ~(page - 1);
}

// Grows the heap by the reservation at once and asks the kernel to back it with huge pages. A run
// faults in its whole source tree (hundreds of megabytes on the largest trees), and page by page
// that is a large part of the run, most of all on virtual machines.
void ReserveHeapWithHugePages() {
  auto* const before = static_cast<char*>(sbrk(0));
  mallopt(M_TOP_PAD, kHeapReservation);
  // A block larger than what the heap has left makes it grow, by the block and the padding; the
  // block goes straight back. volatile: the compiler may not drop the pair.
  void* volatile probe = std::malloc(kSeparateMapping / 2);
  std::free(probe);
  mallopt(M_TOP_PAD, kHeapGrowth);
  auto* const after = static_cast<char*>(sbrk(0));
  if (before == reinterpret_cast<char*>(-1) || after <= before) return;  // no heap growth
  const std::uintptr_t start = PageAligned(reinterpret_cast<std::uintptr_t>(before));
  const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(after);
  // Without transparent huge pages this fails, and the heap keeps ordinary pages.
  if (start < end) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

constexpr std::size_t kPrefaultStep = 2 << 20;  // one huge page

}  // namespace

void PrefaultHeap(std::size_t bytes, const std::atomic<bool>& stop) {
  // The heap in use ends where its free top begins; allocations fill the top upward from there.
  auto* const heap_end = static_cast<char*>(sbrk(0));
  const std::size_t top = mallinfo2().keepcost;
  if (heap_end == reinterpret_cast<char*>(-1) || top == 0) return;
  const std::uintptr_t start = PageAligned(reinterpret_cast<std::uintptr_t>(heap_end - top));
  const std::uintptr_t end = std::min(start + bytes, reinterpret_cast<std::uintptr_t>(heap_end));
  // From the far end down, so that the thread filling the heap from below meets pages faulted here
  // instead of racing for the same ones. Pages it has faulted already cost nothing here.
  for (std::uintptr_t chunk_end = end; chunk_end > start && !stop;) {
    const std::uintptr_t chunk_start = chunk_end - std::min(kPrefaultStep, chunk_end - start);
    if (madvise(reinterpret_cast<void*>(chunk_start), chunk_end - chunk_start,
                MADV_POPULATE_WRITE) != 0) {
      return;  // an older kernel, or no memory to spare: the pages get faulted when first used
    }
    chunk_end = chunk_start;
  }
}

void TuneAllocatorForConversion() {
  mallopt(M_TRIM_THRESHOLD, kNeverTrim);
  mallopt(M_MMAP_THRESHOLD, kSeparateMapping);
  ReserveHeapWithHugePages();
}

}  // namespace tomil

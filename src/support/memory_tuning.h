#pragma once

#include <atomic>
#include <cstddef>

namespace tomil {

// Tunes the C library's allocator for a conversion run; call once at program start.
//
// A run holds the whole source and builds and drops one person document per person. With the
// allocator's defaults the top of the heap goes back to the kernel after nearly every person and is
// faulted in again, zeroed, for the next one; and the source tree itself, hundreds of megabytes on
// the largest trees, is faulted in one small page at a time. A profile of the largest trees shows
// both as a good part of the run, most of all on virtual machines.
void TuneAllocatorForConversion();

// Faults in up to bytes of the heap's free top, the memory that the thread parsing a source is
// about to fill, until stop is set. Meant for an otherwise idle thread: faulting in fresh memory is
// most of a parse's time on virtual machines. It changes no byte of memory, so it may run while the
// heap is in use; without room or kernel support it does nothing.
void PrefaultHeap(std::size_t bytes, const std::atomic<bool>& stop);

}  // namespace tomil

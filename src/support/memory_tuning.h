#pragma once

namespace tomil {

// Tunes the C library's allocator for a conversion run; call once at program start.
//
// A run holds the whole source and builds and drops one person document per person. With the
// allocator's defaults the top of the heap goes back to the kernel after nearly every person and is
// faulted in again, zeroed, for the next one; and the source tree itself, hundreds of megabytes on
// the largest trees, is faulted in one small page at a time. A profile of the largest trees shows
// both as a good part of the run, most of all on virtual machines.
void TuneAllocatorForConversion();

}  // namespace tomil

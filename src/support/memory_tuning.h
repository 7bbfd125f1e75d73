#pragma once

namespace tomil {

// Tunes the C library's allocator for a conversion run; call once at program start.
//
// A run holds the whole source and builds and drops one person document per person. With the
// allocator's defaults the top of the heap goes back to the kernel after nearly every person and is
// faulted in again, zeroed, for the next one; a profile of the largest trees shows that as a good
// part of the system time.
void TuneAllocatorForConversion();

}  // namespace tomil

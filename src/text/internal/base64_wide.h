#pragma once

#include <cstddef>
#include <cstdint>

namespace tomil {

// Whether this processor decodes standard Base64 32 symbols at a time (AVX2).
bool WideBase64Available();

// Decodes whole blocks of 32 standard Base64 symbols (RFC 4648 alphabet, no padding, no blanks)
// from in, for as long as count leaves a whole block and the block holds symbols only, into 24
// bytes each at out. Returns the number of blocks decoded. Each block stores 32 bytes at its
// place in out, of which the last 8 are overwritten by the next block or are not the output's:
// out must have room for 32 bytes past every block's start. Only where WideBase64Available().
std::size_t DecodeWideBlocks(const unsigned char* in, std::size_t count, std::uint8_t* out);

}  // namespace tomil

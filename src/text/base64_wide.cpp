#include "text/internal/base64_wide.h"

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define TOMIL_WIDE_BASE64 1
#endif

namespace tomil {

#ifdef TOMIL_WIDE_BASE64

bool WideBase64Available() {
  static const bool available = __builtin_cpu_supports("avx2");
  return available;
}

// The decoder of Muła and Lemire ("Faster Base64 Encoding and Decoding Using AVX2 Instructions"):
// each character is checked against the alphabet by two lookups, one by its high and one by its
// low four bits, whose results share a bit only for a character outside it; the high four bits,
// with '/' set apart, also give the offset that turns a symbol into its value. Multiply-adds then
// join four 6-bit values into three bytes.
__attribute__((target("avx2"))) std::size_t DecodeWideBlocks(const unsigned char* in,
                                                             std::size_t count, std::uint8_t* out) {
  const __m256i low_bits_classes =
      _mm256_setr_epi8(0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13, 0x1A, 0x1B,
                       0x1B, 0x1B, 0x1A, 0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,
                       0x13, 0x1A, 0x1B, 0x1B, 0x1B, 0x1A);
  const __m256i high_bits_classes =
      _mm256_setr_epi8(0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10, 0x10, 0x10,
                       0x10, 0x10, 0x10, 0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10,
                       0x10, 0x10, 0x10, 0x10, 0x10, 0x10);
  const __m256i offsets =
      _mm256_setr_epi8(0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16, 19, 4, -65,
                       -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0);
  const __m256i slash = _mm256_set1_epi8(0x2F);
  const __m256i join_pairs = _mm256_set1_epi32(0x01400140);
  const __m256i join_halves = _mm256_set1_epi32(0x00011000);
  const __m256i bytes_in_order =
      _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1, 2, 1, 0, 6, 5, 4, 10,
                       9, 8, 14, 13, 12, -1, -1, -1, -1);
  const __m256i lanes_together = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7);

  std::size_t blocks = 0;
  for (; count >= 32; count -= 32, in += 32, out += 24, ++blocks) {
    const __m256i text = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
    // 0x2F keeps the four bits that the lookups use; the bit above them that a shift across
    // bytes brings in is one that the lookups ignore.
    const __m256i high_bits = _mm256_and_si256(_mm256_srli_epi32(text, 4), slash);
    const __m256i low_bits = _mm256_and_si256(text, slash);
    const __m256i high_class = _mm256_shuffle_epi8(high_bits_classes, high_bits);
    const __m256i low_class = _mm256_shuffle_epi8(low_bits_classes, low_bits);
    if (!_mm256_testz_si256(low_class, high_class)) break;  // a character outside the alphabet
    const __m256i is_slash = _mm256_cmpeq_epi8(text, slash);
    const __m256i offset = _mm256_shuffle_epi8(offsets, _mm256_add_epi8(is_slash, high_bits));
    const __m256i values = _mm256_add_epi8(text, offset);
    const __m256i pairs = _mm256_maddubs_epi16(values, join_pairs);
    const __m256i groups = _mm256_madd_epi16(pairs, join_halves);
    const __m256i bytes =
        _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(groups, bytes_in_order), lanes_together);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), bytes);
  }
  return blocks;
}

#else

bool WideBase64Available() { return false; }

std::size_t DecodeWideBlocks(const unsigned char*, std::size_t, std::uint8_t*) { return 0; }

#endif

}  // namespace tomil

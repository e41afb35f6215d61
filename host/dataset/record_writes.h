// The stores a fetch makes into a table's record buffer. A fetch writes every byte of the record,
// whatever the plug-in left there, and most of those bytes are zero: the record is cleared with
// 16-byte stores of a size known where it is cleared (no call, no loop), and each text is copied
// 16 bytes a step, its last step's bytes past the text's end stored as zeros. The reference host
// requires SSE2 for this (the plug-in does not).
#pragma once

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

#define TORVEL_SSE2 __attribute__((target("sse2")))

namespace torvel {

// A copied text's last step stores up to this many bytes past the text, and reads up to this
// many past its source.
constexpr std::size_t kTextStepOverrun = 15;

// Zeroes kBytes (at least 16) at `to`; a size that is not a multiple of 16 ends with one
// overlapping store.
template <std::size_t kBytes>
TORVEL_SSE2 inline void ClearRecord(void* to) {
  static_assert(kBytes >= 16, "");
  char* at = static_cast<char*>(to);
  const __m128i zero = _mm_setzero_si128();
#pragma GCC unroll 128
  for (std::size_t i = 0; i < kBytes / 16; ++i)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at + 16 * i), zero);
  if constexpr (kBytes % 16 != 0) _mm_storeu_si128(reinterpret_cast<__m128i*>(at + kBytes - 16), zero);
}

// 16 bytes 0xFF, then 16 zero bytes: the 16 bytes from kKeepMask + 16 - n keep the first n.
alignas(16) inline constexpr unsigned char kKeepMask[32] = {
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// Copies the n bytes at `from` to `to` in 16-byte steps. The last step stores the bytes up to
// the next multiple of 16 past n as zeros, and reads as many past from + n: the caller gives
// kTextStepOverrun bytes of room after both.
TORVEL_SSE2 inline void CopyTextInSteps(char* to, const unsigned char* from, std::size_t n) {
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)));
  if (i < n) {
    const __m128i keep = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kKeepMask + 16 - (n - i)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i),
                     _mm_and_si128(keep, _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i))));
  }
}

}  // namespace torvel

// Host texts read sixteen bytes at a time, for the services that look at every line a plug-in
// writes (the code page conversion, the print, the control-byte fix).
//
// A text's length is not known before its terminator is found, so a block may hold bytes before
// the text or after its terminator. Every block is read from an address that is a multiple of
// sixteen, and so lies within one page of memory, the page that holds at least one byte of the
// text: a read never reaches memory the text does not share a page with (the C library's own
// string scans read so too). The bytes outside the text are never used. SSE2, which every
// processor that runs this host has; only the functions that use it are built for it, and the
// address checker does not follow them (it would take such a block for a read past the text).
#pragma once

#include <cstddef>
#include <cstdint>

#include <emmintrin.h>

#define TORVEL_READS_BLOCKS __attribute__((target("sse2"), no_sanitize_address))

namespace torvel::text_blocks {

constexpr std::size_t kBlock = 16;

// Whether the n bytes from p lie within one page of memory (pages of at least 4096 bytes), so
// that reading all of them reaches no page the byte at p does not share.
constexpr std::uintptr_t kPage = 4096;
inline bool WithinOnePage(const void* p, std::size_t n) {
  return (reinterpret_cast<std::uintptr_t>(p) & (kPage - 1)) <= kPage - n;
}

// The block that holds the byte at text.
inline const char* BlockOf(const char* text) {
  return reinterpret_cast<const char*>(reinterpret_cast<std::uintptr_t>(text) & ~std::uintptr_t(kBlock - 1));
}

// The block's bits (bit k for its byte k) of bytes equal to c.
TORVEL_READS_BLOCKS inline unsigned BytesEqual(__m128i bytes, char c) {
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(c))));
}

// The block's bits of bytes with the high bit set.
TORVEL_READS_BLOCKS inline unsigned HighBytes(__m128i bytes) {
  return static_cast<unsigned>(_mm_movemask_epi8(bytes));
}

// The block's bits of bytes below 0x20 (the terminator among them).
TORVEL_READS_BLOCKS inline unsigned BytesBelowBlank(__m128i bytes) {
  return static_cast<unsigned>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(0x1F)), bytes)));
}

TORVEL_READS_BLOCKS inline __m128i ReadBlock(const char* block) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(block));
}

// The bits below the lowest one of mask (all of them when mask is 0).
inline unsigned BelowFirst(unsigned mask) { return (mask & (0u - mask)) - 1u; }

// The first block of a text: the bits of its bytes from the text on (the bytes before it in the
// block are none of the text's).
inline unsigned FirstBlockBits(const char* text, const char* block) { return ~0u << (text - block); }

// The text's length.
TORVEL_READS_BLOCKS inline std::size_t Length(const char* text) {
  const char* block = BlockOf(text);
  unsigned ends = BytesEqual(ReadBlock(block), 0) & FirstBlockBits(text, block);
  while (!ends) {
    block += kBlock;
    ends = BytesEqual(ReadBlock(block), 0);
  }
  return std::size_t(block - text) + static_cast<unsigned>(__builtin_ctz(ends));
}

// The text's length, and in *high whether a byte of it has the high bit set.
TORVEL_READS_BLOCKS inline std::size_t LengthAndHighBytes(const char* text, bool* high) {
  const char* block = BlockOf(text);
  const unsigned first = FirstBlockBits(text, block);
  __m128i bytes = ReadBlock(block);
  unsigned ends = BytesEqual(bytes, 0) & first;
  unsigned highBits = HighBytes(bytes) & first;
  if (!ends) {
    // Whole blocks of the text: their bytes gathered, their high bits read once at the end.
    __m128i gathered = _mm_setzero_si128();
    for (;;) {
      block += kBlock;
      bytes = ReadBlock(block);
      ends = BytesEqual(bytes, 0);
      if (ends) break;
      gathered = _mm_or_si128(gathered, bytes);
    }
    highBits = (highBits | HighBytes(gathered)) | (HighBytes(bytes) & BelowFirst(ends));
  } else {
    highBits &= BelowFirst(ends);
  }
  *high = highBits != 0;
  return std::size_t(block - text) + static_cast<unsigned>(__builtin_ctz(ends));
}

}  // namespace torvel::text_blocks

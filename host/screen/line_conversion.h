// The conversion of the lines a plug-in writes, from Mazovia into Windows-1250, for the services
// that take it inline (HostConvertText) and for ConvertMazoviaToCp1250 (codepage.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include <emmintrin.h>

#include "host/screen/codepage.h"
#include "host/screen/text_blocks.h"

namespace torvel::codepage {

// Mazovia byte -> Windows-1250 byte, for every byte.
struct MazoviaTable {
  unsigned char toCp1250[256];
  MazoviaTable();
};
extern const MazoviaTable kMazoviaTable;

namespace line_conversion {

// Converts the bytes of one block of sixteen whose high bits mask has (bit k for the block's byte
// k) from the block at from into the one at to (the same block in place): the rest are ASCII,
// which the conversion keeps.
inline void ConvertMarkedBytes(char* to, const char* from, unsigned mask, const unsigned char* table) {
  for (; mask != 0; mask &= mask - 1) {
    const unsigned k = static_cast<unsigned>(__builtin_ctz(mask));
    to[k] = static_cast<char>(table[static_cast<unsigned char>(from[k])]);
  }
}

// One block of sixteen: copied whole unless in place, then its bytes with the high bit set that
// keep leaves converted.
__attribute__((target("sse2"))) inline void ConvertBlock(char* to, const char* from, bool inPlace,
                                                         unsigned keep, const unsigned char* table) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
  if (!inPlace) _mm_storeu_si128(reinterpret_cast<__m128i*>(to), bytes);
  if (const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(bytes)) & keep)
    ConvertMarkedBytes(to, from, mask, table);
}

// In place, in one pass: the blocks of sixteen that hold the text (text_blocks.h), each looked at
// for the terminator and for bytes with the high bit set, and only those before the terminator
// converted.
TORVEL_READS_BLOCKS inline void ConvertInPlace(char* text, const unsigned char* table) {
  namespace tb = text_blocks;
  char* block = text - (text - tb::BlockOf(text));
  const unsigned first = tb::FirstBlockBits(text, block);
  __m128i bytes = tb::ReadBlock(block);
  unsigned ends = tb::BytesEqual(bytes, 0) & first;
  unsigned high = tb::HighBytes(bytes) & first;
  while (!ends) {
    if (high) ConvertMarkedBytes(block, block, high, table);
    block += tb::kBlock;
    bytes = tb::ReadBlock(block);
    ends = tb::BytesEqual(bytes, 0);
    high = tb::HighBytes(bytes);
  }
  if ((high &= tb::BelowFirst(ends))) ConvertMarkedBytes(block, block, high, table);
}

// n bytes (n of 16 or more) copied sixteen at a time, the last sixteen ending at n.
__attribute__((target("sse2"))) inline void CopyBlocks(char* to, const char* from, std::size_t n) {
  for (std::size_t i = 0; i + 16 < n; i += 16)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to + n - 16),
                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + n - 16)));
}

}  // namespace line_conversion

// Every line the plug-in writes is converted, in place or from the text it keeps into the line it
// prints, and nearly all of it is ASCII, which the conversion keeps. In place, the text is looked
// at once, sixteen bytes at a time (ConvertInPlace). Into another buffer, the text is measured
// first, sixteen bytes at a time, which also tells whether any byte has the high bit set: when
// none has, the text and its terminator are copied sixteen bytes at a time; otherwise each block
// of sixteen before the terminator is copied whole and only its bytes with the high bit set go
// through the table, and the last block, when the text's length is no multiple of sixteen, is the
// text's last sixteen bytes. Buffers that overlap without being the same go four bytes at a time,
// front to back. SSE2, which every processor that runs this host has; only the functions that use
// it are built for it.
TORVEL_READS_BLOCKS inline void ConvertLineToCp1250(char* destination, const char* source) {
  const unsigned char* const table = kMazoviaTable.toCp1250;
  if (destination == source) {
    line_conversion::ConvertInPlace(destination, table);
    return;
  }
  bool high = false;
  const std::size_t n = text_blocks::LengthAndHighBytes(source, &high);
  const auto to = reinterpret_cast<std::uintptr_t>(destination);
  const auto from = reinterpret_cast<std::uintptr_t>(source);
  const bool apart = to + n < from || from + n < to;
  if (apart && !high && n + 1 >= 16) {
    line_conversion::CopyBlocks(destination, source, n + 1);
    return;
  }
  if (apart && n >= 16) {
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16)
      line_conversion::ConvertBlock(destination + i, source + i, false, ~0u, table);
    // The bytes of the last block are copied again from the source and converted again.
    if (i < n)
      line_conversion::ConvertBlock(destination + n - 16, source + n - 16, false, ~0u, table);
    destination[n] = 0;
    return;
  }
  auto convert = [&](std::size_t first, std::size_t end) {
    for (std::size_t k = first; k < end; ++k)
      destination[k] = static_cast<char>(table[static_cast<unsigned char>(source[k])]);
  };
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    uint32_t word;
    std::memcpy(&word, source + i, 4);
    if (word & 0x80808080u) convert(i, i + 4);
    else std::memcpy(destination + i, &word, 4);
  }
  convert(i, n);
  destination[n] = 0;
}

}  // namespace torvel::codepage

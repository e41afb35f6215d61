// Code page conversions of host texts: Mazovia, Windows-1250 and UTF-8 (see codepage.h).
#include "host/screen/codepage.h"

#include <cstdio>
#include <cstring>

#include <emmintrin.h>

#include "contract/mazovia.h"
#include "host/screen/text_blocks.h"
#include "platform/platform.h"

namespace torvel::codepage {
namespace {

// Mazovia keeps ASCII in its lower half, as Windows-1250 does: a conversion keeps every byte below
// 0x80 as it is and looks only at the others.
constexpr bool LowerHalfIsAscii() {
  for (int b = 0; b < 0x80; ++b)
    if (zolt::mazovia::ToCodePoint(static_cast<unsigned char>(b)) != char32_t(b)) return false;
  return true;
}
static_assert(LowerHalfIsAscii(), "the conversions keep ASCII bytes without the table");

struct Tables {
  unsigned char mazoviaToCp1250[256];
  Tables() {
    for (int b = 0; b < 256; ++b) {
      char32_t cp = zolt::mazovia::ToCodePoint(static_cast<unsigned char>(b));
      unsigned char out = static_cast<unsigned char>(kUnmappable);
      if (cp < 0x80) {
        out = static_cast<unsigned char>(cp);
      } else {
        for (int i = 0x80; i < 0x100; ++i)
          if (zolt::platform::Cp1250CodePoint(static_cast<unsigned char>(i)) == cp) {
            out = static_cast<unsigned char>(i);
            break;
          }
      }
      mazoviaToCp1250[b] = out;
    }
  }
};

// Built when the library is loaded, so that a conversion reads the table without first asking
// whether it was built yet (nothing converts a text before the host has started).
const Tables g_tables;

void AppendUtf8(std::string& out, char32_t cp) {
  char bytes[3];
  out.append(bytes, zolt::platform::EncodeUtf8(cp, bytes));
}

// Converts the bytes of one block of sixteen whose high bits mask has (bit k for the block's byte
// k) from the block at from into the one at to (the same block in place): the rest are ASCII,
// which the conversion keeps.
void ConvertMarkedBytes(char* to, const char* from, unsigned mask, const unsigned char* table) {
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
TORVEL_READS_BLOCKS void ConvertInPlace(char* text, const unsigned char* table) {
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

}  // namespace

unsigned char MazoviaToCp1250(unsigned char mazovia) { return g_tables.mazoviaToCp1250[mazovia]; }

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
TORVEL_READS_BLOCKS void ConvertMazoviaToCp1250(char* destination, const char* source) {
  const unsigned char* const table = g_tables.mazoviaToCp1250;
  if (destination == source) {
    ConvertInPlace(destination, table);
    return;
  }
  bool high = false;
  const std::size_t n = text_blocks::LengthAndHighBytes(source, &high);
  const auto to = reinterpret_cast<std::uintptr_t>(destination);
  const auto from = reinterpret_cast<std::uintptr_t>(source);
  const bool apart = to + n < from || from + n < to;
  if (apart && !high && n + 1 >= 16) {
    CopyBlocks(destination, source, n + 1);
    return;
  }
  if (apart && n >= 16) {
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) ConvertBlock(destination + i, source + i, false, ~0u, table);
    // The bytes of the last block are copied again from the source and converted again.
    if (i < n) ConvertBlock(destination + n - 16, source + n - 16, false, ~0u, table);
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

std::string MazoviaToUtf8(std::string_view mazovia) {
  std::string out;
  out.reserve(mazovia.size() + mazovia.size() / 4);
  for (char c : mazovia) AppendUtf8(out, zolt::mazovia::ToCodePoint(static_cast<unsigned char>(c)));
  return out;
}

std::string Cp1250ToUtf8(std::string_view cp1250) {
  std::string out;
  out.reserve(cp1250.size() + cp1250.size() / 4);
  for (char c : cp1250) {
    const char32_t cp = zolt::platform::Cp1250CodePoint(static_cast<unsigned char>(c));
    AppendUtf8(out, cp == 0 ? U'?' : cp);
  }
  return out;
}

bool Utf8ToMazovia(std::string_view utf8, std::string* out, std::string* bad) {
  out->clear();
  out->reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    std::size_t start = i;
    char32_t cp = zolt::mazovia::DecodeUtf8(utf8.data(), utf8.size(), i);
    // An overlong form ("\xC0\x80" for NUL, "\xC1\x81" for "A") is malformed too: it would let
    // a typed text smuggle in a terminator or a character that looks like another.
    const std::size_t used = i - start;
    const std::size_t shortest = cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
    if (cp == zolt::mazovia::kMalformed || used != shortest || cp == 0) {
      if (bad) *bad = "malformed UTF-8 at byte " + std::to_string(start);
      return false;
    }
    int m = zolt::mazovia::FromCodePoint(cp);
    if (m < 0) {
      if (bad) *bad = "character '" + std::string(utf8.substr(start, i - start)) + "' (U+" +
                      [&] { char buf[16]; snprintf(buf, sizeof buf, "%04X", unsigned(cp)); return std::string(buf); }() +
                      ") has no Mazovia code";
      return false;
    }
    *out += static_cast<char>(m);
  }
  return true;
}

}  // namespace torvel::codepage

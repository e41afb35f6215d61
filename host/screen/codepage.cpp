// Code page conversions of host texts: Mazovia, Windows-1250 and UTF-8 (see codepage.h).
#include "host/screen/codepage.h"

#include <cstdio>
#include <cstring>

#include <emmintrin.h>

#include "contract/mazovia.h"
#include "platform/platform.h"

namespace torvel::codepage {
namespace {

struct Tables {
  unsigned char mazoviaToCp1250[256];
  bool lowerHalfSame = true;  // bytes 0x00..0x7F stay as they are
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
      if (b < 0x80 && out != b) lowerHalfSame = false;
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

}  // namespace

unsigned char MazoviaToCp1250(unsigned char mazovia) { return g_tables.mazoviaToCp1250[mazovia]; }

// Every line the plug-in writes is converted, in place or from the text it keeps into the line it
// prints, and nearly all of it is ASCII, which the conversion keeps. Each block of sixteen bytes
// before the terminator is read at once (and copied whole into another buffer), and only its bytes
// with the high bit set go through the table; the last block, when the text's length is no
// multiple of sixteen, is the text's last sixteen bytes (in place without the bits of those done
// already). Only the bytes before the terminator are read. SSE2, which every processor that runs
// this host has; only this function is built for it. Buffers that overlap without being the same
// go four bytes at a time, front to back.
__attribute__((target("sse2"))) void ConvertMazoviaToCp1250(char* destination, const char* source) {
  const unsigned char* const table = g_tables.mazoviaToCp1250;
  const std::size_t n = std::strlen(source);
  const auto to = reinterpret_cast<std::uintptr_t>(destination);
  const auto from = reinterpret_cast<std::uintptr_t>(source);
  const bool inPlace = to == from, apart = to + n < from || from + n < to;
  if (g_tables.lowerHalfSame && (inPlace || apart) && n >= 16) {
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) ConvertBlock(destination + i, source + i, inPlace, ~0u, table);
    // In place, the bytes of the last block done already are converted ones; copied, they are
    // copied again from the source and converted again.
    if (i < n)
      ConvertBlock(destination + n - 16, source + n - 16, inPlace,
                   inPlace ? ~0u << (i - (n - 16)) : ~0u, table);
    destination[n] = 0;
    return;
  }
  auto convert = [&](std::size_t first, std::size_t end) {
    for (std::size_t k = first; k < end; ++k)
      destination[k] = static_cast<char>(table[static_cast<unsigned char>(source[k])]);
  };
  std::size_t i = 0;
  if (g_tables.lowerHalfSame) {
    for (; i + 4 <= n; i += 4) {
      uint32_t word;
      std::memcpy(&word, source + i, 4);
      if (word & 0x80808080u) convert(i, i + 4);
      else std::memcpy(destination + i, &word, 4);
    }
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

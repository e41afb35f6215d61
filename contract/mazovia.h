// The Mazovia code page, in which the host and the plug-in hold all text, and a compile-time
// encoder so that the plug-in's Polish texts can be written readably in UTF-8 source.
//
//   inline constexpr auto kTitle = zolt::mazovia::Encode("Uwaga");  // kTitle.c_str()
//
// A character that Mazovia cannot hold, or malformed UTF-8, stops the compilation.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zolt::mazovia {

// Unicode code point of each Mazovia byte 0x80..0xFF; bytes below 0x80 are ASCII.
inline constexpr char16_t kUpperHalf[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x0105, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x0107, 0x00C4, 0x0104,  // 88
    0x0118, 0x0119, 0x0142, 0x00F4, 0x00F6, 0x0106, 0x00FB, 0x00F9,  // 90
    0x015A, 0x00D6, 0x00DC, 0x00A2, 0x0141, 0x00A5, 0x015B, 0x0192,  // 98
    0x0179, 0x017B, 0x00F3, 0x00D3, 0x0144, 0x0143, 0x017A, 0x017C,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// The Mazovia byte for a code point, or -1 when Mazovia has none.
constexpr int FromCodePoint(char32_t cp) {
  if (cp < 0x80) return static_cast<int>(cp);
  for (int i = 0; i < 128; ++i)
    if (kUpperHalf[i] == cp) return 0x80 + i;
  return -1;
}

constexpr char32_t ToCodePoint(unsigned char byte) {
  return byte < 0x80 ? char32_t(byte) : char32_t(kUpperHalf[byte - 0x80]);
}

// A NUL-terminated Mazovia text of at most N - 1 bytes.
template <std::size_t N>
struct Text {
  char bytes[N] = {};
  std::size_t length = 0;
  constexpr const char* c_str() const { return bytes; }
  constexpr std::size_t size() const { return length; }
};

constexpr char32_t kMalformed = 0xFFFFFFFF;

// Decodes one UTF-8 sequence at utf8[i] and advances i; kMalformed (and i past the bad byte) on
// malformed input.
constexpr char32_t DecodeUtf8(const char* utf8, std::size_t n, std::size_t& i) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(utf8[k]); };
  unsigned char b0 = byte(i);
  if (b0 < 0x80) { ++i; return b0; }
  int extra = (b0 >> 5) == 0x6 ? 1 : (b0 >> 4) == 0xE ? 2 : (b0 >> 3) == 0x1E ? 3 : -1;
  if (extra < 0 || i + extra >= n) { ++i; return kMalformed; }
  char32_t cp = b0 & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    unsigned char b = byte(i + k);
    if ((b & 0xC0) != 0x80) { ++i; return kMalformed; }
    cp = (cp << 6) | (b & 0x3F);
  }
  i += extra + 1;
  return cp;
}

// Not constexpr on purpose: reaching one of these in Encode stops the compilation, and the
// compiler's message names it.
void TextIsNotValidUtf8();
void TextHasACharacterMazoviaCannotHold();

template <std::size_t N>
consteval Text<N> Encode(const char (&utf8)[N]) {
  Text<N> out;
  std::size_t i = 0;
  while (i < N - 1) {
    char32_t cp = DecodeUtf8(utf8, N - 1, i);
    if (cp == kMalformed) TextIsNotValidUtf8();
    int m = FromCodePoint(cp);
    if (m < 0) TextHasACharacterMazoviaCannotHold();
    out.bytes[out.length++] = static_cast<char>(m);
  }
  out.bytes[out.length] = 0;
  return out;
}

}  // namespace zolt::mazovia

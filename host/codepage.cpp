#include "host/codepage.h"

#include <cstdio>
#include <cstring>

#include "shell/mazovia.h"

namespace torvel::codepage {
namespace {

// Unicode code point of each Windows-1250 byte 0x80..0xFF; 0 where the byte is undefined.
constexpr char16_t kCp1250UpperHalf[128] = {
    0x20AC, 0x0000, 0x201A, 0x0000, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x0000, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,  // 88
    0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0000, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,  // 98
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,  // A0
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,  // A8
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,  // B8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,  // C0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,  // C8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,  // D0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,  // D8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,  // E0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,  // E8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,  // F0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,  // F8
};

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
        for (int i = 0; i < 128; ++i)
          if (kCp1250UpperHalf[i] == cp) { out = static_cast<unsigned char>(0x80 + i); break; }
      }
      mazoviaToCp1250[b] = out;
      if (b < 0x80 && out != b) lowerHalfSame = false;
    }
  }
};

const Tables& GetTables() {
  static const Tables tables;
  return tables;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

unsigned char MazoviaToCp1250(unsigned char mazovia) { return GetTables().mazoviaToCp1250[mazovia]; }

// Most of a text is ASCII, which the conversion keeps: four bytes at a time go through as they
// are unless one of them has its high bit set.
void ConvertMazoviaToCp1250(char* destination, const char* source) {
  const auto& t = GetTables();
  const std::size_t n = std::strlen(source);
  auto convert = [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i)
      destination[i] = static_cast<char>(t.mazoviaToCp1250[static_cast<unsigned char>(source[i])]);
  };
  std::size_t i = 0;
  if (t.lowerHalfSame) {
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
  for (char c : cp1250) {
    auto b = static_cast<unsigned char>(c);
    char32_t cp = b < 0x80 ? char32_t(b) : char32_t(kCp1250UpperHalf[b - 0x80]);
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

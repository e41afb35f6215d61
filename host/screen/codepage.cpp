// Code page conversions of host texts: Mazovia, Windows-1250 and UTF-8 (see codepage.h).
#include "host/screen/codepage.h"

#include <cstdio>
#include <cstring>

#include "contract/mazovia.h"
#include "host/screen/line_conversion.h"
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

}  // namespace

MazoviaTable::MazoviaTable() {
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
    toCp1250[b] = out;
  }
}

// Built when the library is loaded, so that a conversion reads the table without first asking
// whether it was built yet (nothing converts a text before the host has started).
const MazoviaTable kMazoviaTable;

namespace {

void AppendUtf8(std::string& out, char32_t cp) {
  char bytes[3];
  out.append(bytes, zolt::platform::EncodeUtf8(cp, bytes));
}

}  // namespace

unsigned char MazoviaToCp1250(unsigned char mazovia) { return kMazoviaTable.toCp1250[mazovia]; }

TORVEL_READS_BLOCKS void ConvertMazoviaToCp1250(char* destination, const char* source) {
  ConvertLineToCp1250(destination, source);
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

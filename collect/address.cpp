#include "collect/address.h"

#include <cstdint>
#include <cstring>

#include "contract/host_calls.h"

namespace zolt {

namespace {

constexpr int kNone = -1;
// Where the street begins when the address starts with its postal code and has no prefix.
constexpr int kStreetAfterLeadingCode = 25;
constexpr int kCityMaxChars = static_cast<int>(kCitySize) - 1;
constexpr int kPostalCodeChars = 6;
static_assert(kPostalCodeChars < static_cast<int>(kPostalCodeSize), "the code and its terminator fit");

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "00-123" followed by anything but a digit (the terminator included).
bool PostalCodeAt(const char* t, int i) {
  return IsDigit(t[i]) && IsDigit(t[i + 1]) && t[i + 2] == '-' && IsDigit(t[i + 3]) &&
         IsDigit(t[i + 4]) && IsDigit(t[i + 5]) && !IsDigit(t[i + 6]);
}

// The prefixes are ASCII letters: whatever the locale, no other byte lowers to one of them.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// "ul.", "os." or "al." in any letter case.
bool StreetPrefixAt(const char* t, int i) {
  if (t[i] == 0 || t[i + 1] == 0) return false;
  char a = Lower(t[i]), b = Lower(t[i + 1]);
  if (t[i + 2] != '.') return false;
  return (a == 'u' && b == 'l') || (a == 'o' && b == 's') || (a == 'a' && b == 'l');
}

// The high bit of each byte of word that is zero, and of no other byte (no borrow runs from one
// byte into the next).
inline uint32_t ZeroBytes(uint32_t word) {
  return ~(((word & 0x7F7F7F7Fu) + 0x7F7F7F7Fu) | word | 0x7F7F7F7Fu);
}
// The high bit of each byte of word that is '-' or '.'.
inline uint32_t DashesAndDots(uint32_t word) {
  return ZeroBytes(word ^ 0x2D2D2D2Du) | ZeroBytes(word ^ 0x2E2E2E2Eu);
}
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the lowest flag is the first byte");

// Copies the characters [from, to) of the text (clamped to its end), at most maximum of them.
void CopyRange(char* destination, const char* text, int length, int from, int to, int maximum) {
  if (to > length) to = length;
  int n = from < to ? to - from : 0;
  if (n > maximum) n = maximum;
  if (n > 0) std::memcpy(destination, text + from, static_cast<std::size_t>(n));
  destination[n] = 0;
}

}  // namespace

void SplitAddress(const char* address, char* street, char* postalCode, char* city) {
  // One of the work text's length or longer is cut to it first, as a copy into the work text
  // would cut it.
  constexpr std::size_t kLongest = kStreetWorkSize - 1;
  const std::size_t length = address ? strnlen(address, kLongest) : 0;
  char work[kStreetWorkSize];
  if (length == kLongest) {
    std::memcpy(work, address, kLongest);
    work[kLongest] = 0;
    address = work;
  }
  SplitAddress(address, length, street, postalCode, city);
}

void SplitAddress(const char* address, std::size_t addressLength, char* street, char* postalCode,
                  char* city) {
  street[0] = postalCode[0] = city[0] = 0;
  // The address is searched where it stands.
  const char* text = address;
  const int length = static_cast<int>(addressLength);

  if (length > 0) {
    int codeStart = kNone, cityStart = kNone, streetStart = kNone;
    // A postal code has its '-' and a street prefix its '.' two characters in: only where one of
    // those stands can either begin, and the last of each wins.
    auto look = [&](int mark) {
      const char c = text[mark];
      if (c == '-') {
        if (PostalCodeAt(text, mark - 2)) {
          codeStart = mark - 2;
          cityStart = codeStart + kPostalCodeChars + 1;  // one character after the code is passed over
        }
      } else if (c == '.') {
        if (StreetPrefixAt(text, mark - 2)) streetStart = mark - 2;
      }
    };
    // Four characters at a time while none of them is one of ",-./" (0x2C to 0x2F, the bytes
    // that agree with 0x2C in all but the two lowest bits); of a word that has one, only those
    // characters that are '-' or '.', lowest first; then one by one.
    int mark = 2;
    for (; mark + 4 <= length; mark += 4) {
      uint32_t word;
      std::memcpy(&word, text + mark, 4);
      const uint32_t near = (word ^ 0x2C2C2C2Cu) & 0xFCFCFCFCu;  // a zero byte for each
      if (((near - 0x01010101u) & ~near & 0x80808080u) == 0) continue;
      for (uint32_t marks = DashesAndDots(word); marks != 0; marks &= marks - 1)
        look(mark + __builtin_ctz(marks) / 8);
    }
    for (; mark < length; ++mark) look(mark);
    if (cityStart != kNone && cityStart > length) cityStart = kNone;
    if (streetStart == kNone && codeStart != kNone)
      streetStart = codeStart == 0 ? kStreetAfterLeadingCode : 0;

    // A code found is six characters of the text, none of them its terminator.
    auto copyCode = [&] {
      std::memcpy(postalCode, text + codeStart, kPostalCodeChars);
      postalCode[kPostalCodeChars] = 0;
    };
    const bool all = codeStart != kNone && cityStart != kNone && streetStart != kNone;
    if (all && codeStart < cityStart && cityStart < streetStart) {
      copyCode();
      CopyRange(city, text, length, cityStart, streetStart, kCityMaxChars);
      CopyRange(street, text, length, streetStart, length, length);
    } else if (all && streetStart < codeStart && codeStart < cityStart) {
      copyCode();
      CopyRange(city, text, length, cityStart, length, kCityMaxChars);
      CopyRange(street, text, length, streetStart, codeStart, length);
    } else if (codeStart == kNone && streetStart == kNone) {
      CopyRange(city, text, length, 0, length, kCityMaxChars);
    }
  }

  HostTrimText(city);
  HostTrimText(postalCode);
  HostTrimText(street);
}

}  // namespace zolt

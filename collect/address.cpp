#include "collect/address.h"

#include <cstring>

#include "collect/text_functions.h"
#include "contract/host_calls.h"

namespace zolt {

namespace {

constexpr int kNone = -1;
// Where the street begins when the address starts with its postal code and has no prefix.
constexpr int kStreetAfterLeadingCode = 25;
constexpr int kCityMaxChars = static_cast<int>(kCitySize) - 1;
constexpr int kPostalCodeChars = 6;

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
  street[0] = postalCode[0] = city[0] = 0;

  // The address as the work text, measured as it is copied.
  char work[kStreetWorkSize];
  int length = 0;
  if (address)
    for (; length < static_cast<int>(kStreetWorkSize - 1) && address[length] != 0; ++length)
      work[length] = address[length];
  work[length] = 0;

  if (length > 0) {
    int codeStart = kNone, cityStart = kNone, streetStart = kNone;
    // A postal code has its '-' and a street prefix its '.' two characters in: only where one of
    // those stands can either begin, and the last of each wins.
    for (int mark = 2; mark < length; ++mark) {
      const char c = work[mark];
      if (c == '-') {
        if (PostalCodeAt(work, mark - 2)) {
          codeStart = mark - 2;
          cityStart = codeStart + kPostalCodeChars + 1;  // one character after the code is passed over
        }
      } else if (c == '.') {
        if (StreetPrefixAt(work, mark - 2)) streetStart = mark - 2;
      }
    }
    if (cityStart != kNone && cityStart > length) cityStart = kNone;
    if (streetStart == kNone && codeStart != kNone)
      streetStart = codeStart == 0 ? kStreetAfterLeadingCode : 0;

    const bool all = codeStart != kNone && cityStart != kNone && streetStart != kNone;
    if (all && codeStart < cityStart && cityStart < streetStart) {
      CopyRange(postalCode, work, length, codeStart, codeStart + kPostalCodeChars, kPostalCodeChars);
      CopyRange(city, work, length, cityStart, streetStart, kCityMaxChars);
      CopyRange(street, work, length, streetStart, length, length);
    } else if (all && streetStart < codeStart && codeStart < cityStart) {
      CopyRange(postalCode, work, length, codeStart, codeStart + kPostalCodeChars, kPostalCodeChars);
      CopyRange(city, work, length, cityStart, length, kCityMaxChars);
      CopyRange(street, work, length, streetStart, codeStart, length);
    } else if (codeStart == kNone && streetStart == kNone) {
      CopyRange(city, work, length, 0, length, kCityMaxChars);
    }
  }

  HostTrimText(city);
  HostTrimText(postalCode);
  HostTrimText(street);
}

}  // namespace zolt

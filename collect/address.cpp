#include "collect/address.h"

#include <cctype>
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

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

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

  char work[kStreetWorkSize];
  CopyText(work, address, static_cast<int32_t>(kStreetWorkSize - 1));
  const int length = static_cast<int>(std::strlen(work));

  if (length > 0) {
    int codeStart = kNone, cityStart = kNone, streetStart = kNone;
    for (int i = 0; i < length; ++i) {
      if (PostalCodeAt(work, i)) {
        codeStart = i;
        cityStart = i + kPostalCodeChars + 1;  // one character after the code is passed over
      }
      if (StreetPrefixAt(work, i)) streetStart = i;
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

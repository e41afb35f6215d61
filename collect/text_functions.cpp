#include "collect/text_functions.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "contract/host_calls.h"

namespace zolt {

namespace {

// Big enough for any double printed with three decimals (309 digits, sign, point, decimals).
constexpr std::size_t kNumberWorkSize = 400;
constexpr std::size_t kQuoteWorkSize = 1024;
constexpr std::size_t kDateWorkSize = 256;

void ReplaceAll(char* text, char from, char to) {
  for (; *text; ++text)
    if (*text == from) *text = to;
}

// The digit pairs 00..99, so that numbers are written two digits at a time.
constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// 10^n for n = 0..9: a number of more than n digits is at least 10^n.
constexpr uint32_t kPowersOfTen[10] = {1,      10,      100,      1000,      10000,
                                       100000, 1000000, 10000000, 100000000, 1000000000};

// The two digits of pair (below 100) at out.
inline void PutPair(char* out, uint32_t pair) { std::memcpy(out, kPairs + 2 * pair, 2); }

// Writes magnitude as exactly n digits (n >= 1), zeros in front, right to left two at a time;
// magnitude has at most n digits.
inline void WriteFixedDigits(char* out, uint32_t magnitude, int n) {
  char* at = out + n;
  while (at - out >= 2) {
    const uint32_t rest = magnitude / 100;
    at -= 2;
    PutPair(at, magnitude - rest * 100);
    magnitude = rest;
  }
  if (at != out) *out = static_cast<char>('0' + magnitude);
}

// Writes the decimal digits of magnitude, at least minDigits of them (at most 24), into out (no
// terminator); returns the number written. The count of digits starts at the width the caller
// asks for, so a number within it costs one comparison. 32-bit arithmetic: a 64-bit division is
// a library call on i686.
inline std::size_t WriteDigits(char* out, uint32_t magnitude, int minDigits) {
  int n = minDigits < 1 ? 1 : minDigits < 24 ? minDigits : 24;
  while (n < 10 && magnitude >= kPowersOfTen[n]) ++n;
  WriteFixedDigits(out, magnitude, n);
  return std::size_t(n);
}

// The digits of a count that is most often small (the whole units of a quantity or a value),
// without zeros in front: up to four digits without a loop.
inline std::size_t WriteCount(char* out, uint32_t count) {
  if (count < 100) {
    if (count < 10) {
      out[0] = static_cast<char>('0' + count);
      return 1;
    }
    PutPair(out, count);
    return 2;
  }
  if (count < 10000) {
    const uint32_t high = count / 100;
    if (count < 1000) {
      out[0] = static_cast<char>('0' + high);
      PutPair(out + 1, count - high * 100);
      return 3;
    }
    PutPair(out, high);
    PutPair(out + 2, count - high * 100);
    return 4;
  }
  return WriteDigits(out, count, 1);
}

}  // namespace

int32_t QuoteForCsv(char* text, std::size_t width) {
  if (width == 0) return 0;
  char work[kQuoteWorkSize];
  std::size_t room = width - 1 < kQuoteWorkSize - 1 ? width - 1 : kQuoteWorkSize - 1;
  // Most texts have no quote and fit: they stay as they are (the C library's scans go many bytes
  // at a time).
  const std::size_t length = strnlen(text, room + 1);
  if (length <= room && std::memchr(text, '"', length) == nullptr) return 0;
  std::size_t out = 0;
  for (const char* in = text; *in; ++in) {
    std::size_t need = *in == '"' ? 2 : 1;
    if (out + need > room) break;
    work[out++] = *in;
    if (need == 2) work[out++] = '"';
  }
  work[out] = 0;
  CopyText(text, work, static_cast<int32_t>(room));
  return 0;
}

void CopyQuoted(char* destination, std::size_t width, const char* source, int32_t maximum) {
  if (width == 0) return;
  const std::size_t room = width - 1 < kQuoteWorkSize - 1 ? width - 1 : kQuoteWorkSize - 1;
  std::size_t out = 0;
  if (source && maximum > 0) {
    // A text without a quote that fits is copied as it stands.
    const std::size_t length = strnlen(source, static_cast<std::size_t>(maximum));
    if (length <= room && std::memchr(source, '"', length) == nullptr) {
      std::memcpy(destination, source, length);
      destination[length] = 0;
      return;
    }
    for (int32_t n = 0; n < maximum && source[n] != 0; ++n) {
      const char c = source[n];
      const std::size_t need = c == '"' ? 2 : 1;
      if (out + need > room) break;
      destination[out++] = c;
      if (need == 2) destination[out++] = '"';
    }
  }
  destination[out] = 0;
}

int32_t StripHyphens(char* destination, const char* source, std::size_t destinationSize) {
  StripHyphens(destination, source, destinationSize, SIZE_MAX);
  return 0;
}

void StripHyphens(char* destination, const char* source, std::size_t destinationSize,
                  std::size_t maximum) {
  if (destinationSize == 0) return;
  const std::size_t length = strnlen(source, maximum);
  const std::size_t room = destinationSize - 1;
  std::size_t out = 0;
  if (length <= room) {
    // All of it fits: every character is stored, and the next one goes over it when it was a
    // hyphen.
    for (std::size_t n = 0; n < length; ++n) {
      const char c = source[n];
      destination[out] = c;
      out += c != '-';
    }
  } else {
    for (std::size_t n = 0; n < length && out < room; ++n)
      if (source[n] != '-') destination[out++] = source[n];
  }
  destination[out] = 0;
}

int32_t FormatExportDate(char* destination, const char* hostDate) {
  char work[kDateWorkSize] = {};
  HostFormatDate(work, hostDate);
  work[kDateWorkSize - 1] = 0;
  ReplaceAll(work, '.', '-');
  CopyText(destination, work, static_cast<int32_t>(kDateFieldSize - 1));
  return 0;
}

namespace {

// "%0.2f" of number without a formatted print, where integer arithmetic is sure to give the C
// library's text: the number scaled to hundredths is rounded to the nearest integer, unless its
// fraction lies so close to one half that the scaling's own rounding could decide it (exact ties
// among them, which the C library rounds to even): those, and numbers too large or not finite,
// are left to the formatted print (0). Returns the text's length.
std::size_t FormatHundredths(char* field, double number) {
  const bool negative = std::signbit(number);
  const double scaled = (negative ? -number : number) * 100.0;
  if (!(scaled < 1e9)) return 0;  // also NaN
  // Truncation is the floor of a number that is not negative; the difference is exact.
  const auto whole = static_cast<uint32_t>(scaled);
  const double fraction = scaled - static_cast<double>(whole);
  if (std::fabs(fraction - 0.5) < 1e-6) return 0;
  const uint32_t hundredths = whole + (fraction > 0.5 ? 1u : 0u);
  std::size_t n = 0;
  if (negative) field[n++] = '-';
  const uint32_t units = hundredths / 100;
  n += WriteCount(field + n, units);
  field[n++] = '.';
  PutPair(field + n, hundredths - units * 100);
  field[n + 2] = 0;
  return n + 2;
}

}  // namespace

int32_t FormatDecimal(char* field, double number, int decimals) {
  if (decimals == 2) {
    const std::size_t length = FormatHundredths(field, number);
    if (length != 0) return static_cast<int32_t>(length);
  }
  char work[kNumberWorkSize];
  int length = std::snprintf(work, sizeof work, decimals == 3 ? "%0.3f" : "%0.2f", number);
  if (length < 0 || static_cast<std::size_t>(length) > kNumberFieldSize - 1) {
    field[0] = 0;
    return 0;
  }
  ReplaceAll(work, ',', '.');
  CopyText(field, work, static_cast<int32_t>(kNumberFieldSize - 1));
  return length;
}

void CopyText(char* destination, const char* source, int32_t maximum) {
  // The C library's length scan and copy go many bytes at a time: the texts copied here (names,
  // addresses, tax numbers) are long enough for that to cost less than a loop of our own.
  std::size_t n = 0;
  if (source && maximum > 0) {
    n = strnlen(source, static_cast<std::size_t>(maximum));
    std::memcpy(destination, source, n);
  }
  destination[n] = 0;
}

namespace {

// Appends text[0..n) to out within size - 1 characters.
void Put(char* out, std::size_t size, std::size_t& at, const char* text, std::size_t n) {
  for (std::size_t i = 0; i < n && at + 1 < size; ++i) out[at++] = text[i];
}

void PutPadded(char* out, std::size_t size, std::size_t& at, int32_t value, int width) {
  char digits[24];
  const bool negative = value < 0;
  const uint32_t magnitude = negative ? 0u - uint32_t(value) : uint32_t(value);
  if (negative) Put(out, size, at, "-", 1);
  std::size_t n = WriteDigits(digits, magnitude, negative ? width - 1 : width);
  Put(out, size, at, digits, n);
}

}  // namespace

std::size_t FormatPadded(char* out, std::size_t size, int32_t value, int width) {
  if (size == 0) return 0;
  // A sign and at most ten digits, or the width: where that fits there is nothing to cut, and
  // the digits go straight into place.
  if (width >= 0 && width <= 24 && size > std::size_t(width > 11 ? width : 11)) {
    const bool negative = value < 0;
    const uint32_t magnitude = negative ? 0u - uint32_t(value) : uint32_t(value);
    std::size_t n = 0;
    if (negative) out[n++] = '-';
    n += WriteDigits(out + n, magnitude, negative ? width - 1 : width);
    out[n] = 0;
    return n;
  }
  std::size_t at = 0;
  PutPadded(out, size, at, value, width);
  out[at] = 0;
  return at;
}

std::size_t FormatProductId(char* out, std::size_t size, int32_t warehouse, int32_t product) {
  if (size == 0) return 0;
  // Numbers within their widths (all the filters let through) are exactly nine digits.
  if (size > 9 && uint32_t(warehouse) <= 999 && uint32_t(product) <= 999999) {
    // Two digits at a time from the pair table.
    const uint32_t w = uint32_t(warehouse), p = uint32_t(product);
    const uint32_t wHigh = w / 100, pHigh = p / 10000, pRest = p - pHigh * 10000;
    const uint32_t pMiddle = pRest / 100;
    out[0] = static_cast<char>('0' + wHigh);
    PutPair(out + 1, w - wHigh * 100);
    PutPair(out + 3, pHigh);
    PutPair(out + 5, pMiddle);
    PutPair(out + 7, pRest - pMiddle * 100);
    out[9] = 0;
    return 9;
  }
  std::size_t at = 0;
  PutPadded(out, size, at, warehouse, 3);
  PutPadded(out, size, at, product, 6);
  out[at] = 0;
  return at;
}

std::size_t FormatThousandths(char* field, int32_t thousandths) {
  // At most "-2147483.648": always within the field.
  static_assert(kNumberFieldSize > 12, "");
  std::size_t at = 0;
  const bool negative = thousandths < 0;
  const uint32_t magnitude = negative ? 0u - uint32_t(thousandths) : uint32_t(thousandths);
  if (negative) field[at++] = '-';
  const uint32_t units = magnitude / 1000;
  at += WriteCount(field + at, units);
  field[at++] = '.';
  const uint32_t fraction = magnitude - units * 1000, tenths = fraction / 100;
  field[at++] = static_cast<char>('0' + tenths);
  PutPair(field + at, fraction - tenths * 100);
  at += 2;
  field[at] = 0;
  return at;
}

}  // namespace zolt

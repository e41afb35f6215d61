#include "collect/text_functions.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "collect/number_text.h"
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
  // The host writes the date into a room of its own size; the field takes its first ten
  // characters at most. Only those and the byte behind them are cleared first, so that a text
  // the host leaves shorter or without a terminator ends where it would in a room cleared
  // whole: the rest of the room is never read. Every invoice header has its date formatted.
  char work[kDateWorkSize];
  std::memset(work, 0, kDateFieldSize);
  HostFormatDate(work, hostDate);
  std::size_t n = 0;
  // Four characters at a time while none of them ends the text ("DD.MM.YYYY": two words and two
  // characters). A '.' and a '-' differ in their two lowest bits only.
  for (; n + 4 <= 8; n += 4) {
    uint32_t word;
    std::memcpy(&word, work + n, sizeof word);
    if (((word - 0x01010101u) & ~word & 0x80808080u) != 0) break;  // it holds the terminator
    // 0x80 in each byte that is '.', exactly: no byte's sum carries into the next.
    const uint32_t t = word ^ 0x2E2E2E2Eu;
    const uint32_t dots = ~(((t & 0x7F7F7F7Fu) + 0x7F7F7F7Fu) | t | 0x7F7F7F7Fu);
    word ^= (dots >> 7) * static_cast<uint32_t>('.' ^ '-');
    std::memcpy(destination + n, &word, sizeof word);
  }
  for (; n < kDateFieldSize - 1 && work[n] != 0; ++n) destination[n] = work[n] == '.' ? '-' : work[n];
  destination[n] = 0;
  return 0;
}

int32_t FormatNotFinite(char* field, double number, int decimals) {
  // Infinities and NaNs: the C library's own text.
  char work[kNumberWorkSize];
  int printed = std::snprintf(work, sizeof work, decimals == 3 ? "%0.3f" : "%0.2f", number);
  if (printed < 0 || static_cast<std::size_t>(printed) > kNumberFieldSize - 1) {
    field[0] = 0;
    return 0;
  }
  ReplaceAll(work, ',', '.');
  CopyText(field, work, static_cast<int32_t>(kNumberFieldSize - 1));
  return printed;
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
  char digits[25];
  Put(out, size, at, digits, number_text::WriteSigned(digits, value, width));
}

}  // namespace

std::size_t FormatPaddedCut(char* out, std::size_t size, int32_t value, int width) {
  if (size == 0) return 0;
  std::size_t at = 0;
  PutPadded(out, size, at, value, width);
  out[at] = 0;
  return at;
}

std::size_t FormatProductIdCut(char* out, std::size_t size, int32_t warehouse, int32_t product) {
  if (size == 0) return 0;
  std::size_t at = 0;
  PutPadded(out, size, at, warehouse, 3);
  PutPadded(out, size, at, product, 6);
  out[at] = 0;
  return at;
}

}  // namespace zolt

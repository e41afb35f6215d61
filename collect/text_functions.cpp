#include "collect/text_functions.h"

#include <cstdio>
#include <cstring>

#include "shell/host_calls.h"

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
  std::size_t out = 0;
  for (const char* in = text; *in; ++in) {
    std::size_t need = *in == '"' ? 2 : 1;
    if (out + need > room) break;
    work[out++] = *in;
    if (need == 2) work[out++] = '"';
  }
  work[out] = 0;
  HostCopyText(text, work, static_cast<int32_t>(room));
  return 0;
}

int32_t StripHyphens(char* destination, const char* source, std::size_t destinationSize) {
  if (destinationSize == 0) return 0;
  std::size_t out = 0;
  for (; *source && out + 1 < destinationSize; ++source)
    if (*source != '-') destination[out++] = *source;
  destination[out] = 0;
  return 0;
}

int32_t FormatExportDate(char* destination, const char* hostDate) {
  char work[kDateWorkSize] = {};
  HostFormatDate(work, hostDate);
  work[kDateWorkSize - 1] = 0;
  ReplaceAll(work, '.', '-');
  HostCopyText(destination, work, static_cast<int32_t>(kDateFieldSize - 1));
  return 0;
}

int32_t FormatDecimal(char* field, double number, int decimals) {
  char work[kNumberWorkSize];
  int length = std::snprintf(work, sizeof work, decimals == 3 ? "%0.3f" : "%0.2f", number);
  if (length < 0 || static_cast<std::size_t>(length) > kNumberFieldSize - 1) {
    field[0] = 0;
    return 0;
  }
  ReplaceAll(work, ',', '.');
  HostCopyText(field, work, static_cast<int32_t>(kNumberFieldSize - 1));
  return 0;
}

}  // namespace zolt

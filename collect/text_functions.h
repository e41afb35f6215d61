// Small text functions shared by the row builders, the product and stock collection and the
// export writer. Every function writes a terminated text that stays inside its destination.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "collect/number_text.h"

namespace zolt {

// Width of every number field of a row: at most 20 characters and the terminator.
constexpr std::size_t kNumberFieldSize = 21;
// Width of every date field of a row: the display form "DD-MM-YYYY" and the terminator.
constexpr std::size_t kDateFieldSize = 11;

// Doubles every double quote of the text in place and keeps at most width - 1 characters. A
// doubled quote that no longer fits whole is left out whole, and the text ends before it: a lone
// quote at the end of a quoted field would break the line for any CSV reader.
int32_t QuoteForCsv(char* text, std::size_t width);

// What CopyText(destination, source, maximum) and then QuoteForCsv(destination, width) leave in
// the text, in one pass over it; the bytes of destination behind the text are not touched.
void CopyQuoted(char* destination, std::size_t width, const char* source, int32_t maximum);

// Copies source without its '-' characters into destination, which has room for
// destinationSize bytes; a longer result is cut to destinationSize - 1 characters.
int32_t StripHyphens(char* destination, const char* source, std::size_t destinationSize);
// The same, reading at most maximum characters of source: what a copy of at most maximum
// characters and then StripHyphens of the copy leave.
void StripHyphens(char* destination, const char* source, std::size_t destinationSize,
                  std::size_t maximum);

// The export form of a host date: the host's display form with every '.' replaced by '-',
// into a date field of kDateFieldSize bytes.
int32_t FormatExportDate(char* destination, const char* hostDate);

// The export form of a number with two or three decimals, '.' as the decimal separator, into a
// number field of kNumberFieldSize bytes: the text "%0.2f" or "%0.3f" gives for the double, made
// from its bits in integers (collect/number_text.h). A number whose text is longer than the
// field is left out (empty field): a cut number would be a different number. Returns the text's
// length (0 for the empty field), as the functions below do, so that a caller placing the text
// need not measure it again. Inline, as the three below: the invoice line builder writes each
// number of every line straight into the line.
// FormatDecimal of an infinity or a NaN.
int32_t FormatNotFinite(char* field, double number, int decimals);
[[gnu::always_inline]] inline int32_t FormatDecimal(char* field, double number, int decimals) {
  uint64_t bits;
  std::memcpy(&bits, &number, sizeof bits);
  const int32_t length = decimals == 3 ? number_text::WriteFixed<3>(field, bits)
                                       : number_text::WriteFixed<2>(field, bits);
  return length >= 0 ? length : FormatNotFinite(field, number, decimals);
}

// Copies at most maximum characters of source (null: none) and terminates, as the host's
// HostCopyText does: the module fills its own row fields this way without a host call per field.
void CopyText(char* destination, const char* source, int32_t maximum);

// The fixed-width numbers of the rows, formatted as the C library's "%0<width>d" formats them
// (sign first, then zeros up to the width), without the cost of a formatted print: they are
// written for every row of an export. The result is cut to size - 1 characters.
// FormatPadded where the text may not fit its room or the width is outside 0..24.
std::size_t FormatPaddedCut(char* out, std::size_t size, int32_t value, int width);
[[gnu::always_inline]] inline std::size_t FormatPadded(char* out, std::size_t size, int32_t value, int width) {
  // A sign and at most ten digits, or the width: where that fits there is nothing to cut, and
  // the digits go straight into place.
  if (width < 0 || width > 24 || size <= std::size_t(width > 11 ? width : 11))
    return FormatPaddedCut(out, size, value, width);
  const std::size_t n = width == 4   ? number_text::WritePadded4(out, value)
                        : width == 6 ? number_text::WritePadded6(out, value)
                                     : number_text::WriteSigned(out, value, width);
  out[n] = 0;
  return n;
}

// The product identifier "%03d%06d" of warehouse number and product number.
// FormatProductId of numbers outside their widths, or into a room of fewer than ten bytes.
std::size_t FormatProductIdCut(char* out, std::size_t size, int32_t warehouse, int32_t product);
[[gnu::always_inline]] inline std::size_t FormatProductId(char* out, std::size_t size, int32_t warehouse,
                                   int32_t product) {
  // Numbers within their widths (all the filters let through) are exactly nine digits; ten
  // bytes are written.
  if (size > 9 && number_text::WriteProductId(out, warehouse, product)) {
    out[9] = 0;
    return 9;
  }
  return FormatProductIdCut(out, size, warehouse, product);
}

// A count in thousandths as the export form with three decimals: the text "%0.3f" gives for
// thousandths / 1000.0. A double holds every such quotient of a 32-bit count close enough that
// its rounding to three decimals is the exact decimal, so integer arithmetic gives the same text.
[[gnu::always_inline]] inline std::size_t FormatThousandths(char* field, int32_t thousandths) {
  // At most "-2147483.648" and the byte written past it: always within the field.
  static_assert(kNumberFieldSize > 13, "");
  const std::size_t n = number_text::WriteThousandths(field, thousandths);
  field[n] = 0;
  return n;
}

}  // namespace zolt

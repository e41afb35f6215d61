// Small text functions shared by the row builders, the product and stock collection and the
// export writer. Every function writes a terminated text that stays inside its destination.
#pragma once

#include <cstddef>
#include <cstdint>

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
// number field of kNumberFieldSize bytes. A number whose text is longer than the field is left
// out (empty field): a cut number would be a different number. Returns the text's length (0 for
// the empty field), as the functions below do, so that a caller placing the text need not
// measure it again.
int32_t FormatDecimal(char* field, double number, int decimals);

// Copies at most maximum characters of source (null: none) and terminates, as the host's
// HostCopyText does: the module fills its own row fields this way without a host call per field.
void CopyText(char* destination, const char* source, int32_t maximum);

// The fixed-width numbers of the rows, formatted as the C library's "%0<width>d" formats them
// (sign first, then zeros up to the width), without the cost of a formatted print: they are
// written for every row of an export. The result is cut to size - 1 characters.
std::size_t FormatPadded(char* out, std::size_t size, int32_t value, int width);

// The product identifier "%03d%06d" of warehouse number and product number.
std::size_t FormatProductId(char* out, std::size_t size, int32_t warehouse, int32_t product);

// A count in thousandths as the export form with three decimals: the text "%0.3f" gives for
// thousandths / 1000.0. A double holds every such quotient of a 32-bit count close enough that
// its rounding to three decimals is the exact decimal, so integer arithmetic gives the same text.
std::size_t FormatThousandths(char* field, int32_t thousandths);

}  // namespace zolt

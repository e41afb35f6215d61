// The digits of the rows' numbers, written straight into place: the out-of-line formatters of
// collect/text_functions.h and the invoice line former (collect/finished_lines.cpp), which puts
// four numbers into every line, share them. Nothing here is a formatted print, and no floating-
// point arithmetic decides a digit: a double's text comes from its bits, so both builds give it
// alike whatever the processor's rounding precision.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zolt {
namespace number_text {
// Local to each file that includes it: the tables are then addressed directly rather than
// through the shared object's global offset table, and the few functions are inlined where the
// numbers are written.
namespace {

// The digit pairs 00..99, so that numbers are written two digits at a time.
inline constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The three digits of 000..999, each in a word of four bytes, so that a group of three is one
// load and one store (4 KB: it stays in the first-level cache while lines are formed).
struct DigitTriples {
  char text[1000][4];
};
inline constexpr DigitTriples kTriples = [] {
  DigitTriples t{};
  for (int i = 0; i < 1000; ++i) {
    t.text[i][0] = static_cast<char>('0' + i / 100);
    t.text[i][1] = static_cast<char>('0' + i / 10 % 10);
    t.text[i][2] = static_cast<char>('0' + i % 10);
  }
  return t;
}();

// 10^n for n = 0..9: a number of more than n digits is at least 10^n.
inline constexpr uint32_t kPowersOfTen[10] = {1,      10,      100,      1000,      10000,
                                              100000, 1000000, 10000000, 100000000, 1000000000};

// The two digits of pair (below 100) at out.
// GCC's object-size warnings look into this copy wherever it is inlined, also on a path its
// caller's size check never takes (a room too small for the fast path goes to the cutting
// formatter), and find a constant's pair out of range or a short room there; the callers keep
// pair below 100 and the room in bounds, and the tests hold them to it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#pragma GCC diagnostic ignored "-Wstringop-overread"
[[gnu::always_inline]] inline void PutPair(char* out, uint32_t pair) { std::memcpy(out, kPairs + 2 * pair, 2); }
#pragma GCC diagnostic pop

// The three digits of triple (below 1000) at out, and one byte more: the caller writes over it
// or has room for it.
[[gnu::always_inline]] inline void PutTriple(char* out, uint32_t triple) { std::memcpy(out, kTriples.text[triple], 4); }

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

// The digits of a count below 10000 without zeros in front, without a loop. Writes one byte
// more than it returns when the count has three digits.
[[gnu::always_inline]] inline std::size_t WriteSmallCount(char* out, uint32_t count) {
  if (count < 100) {
    if (count < 10) {
      out[0] = static_cast<char>('0' + count);
      return 1;
    }
    PutPair(out, count);
    return 2;
  }
  if (count < 1000) {
    PutTriple(out, count);
    return 3;
  }
  const uint32_t high = count / 100;
  PutPair(out, high);
  PutPair(out + 2, count - high * 100);
  return 4;
}

// The digits of a count that is most often small (the whole units of a quantity or a value),
// without zeros in front: up to eight digits without a loop. May write one byte more than it
// returns.
[[gnu::always_inline]] inline std::size_t WriteCount(char* out, uint32_t count) {
  if (count < 10000) return WriteSmallCount(out, count);
  if (count < 100000000) {
    const uint32_t high = count / 10000, low = count - high * 10000, lowHigh = low / 100;
    const std::size_t n = WriteSmallCount(out, high);
    PutPair(out + n, lowHigh);
    PutPair(out + n + 2, low - lowHigh * 100);
    return n + 4;
  }
  return WriteDigits(out, count, 9);
}

// The digits of a 64-bit count without zeros in front (at most 20).
inline std::size_t WriteCount64(char* out, uint64_t count) {
  if ((count >> 32) == 0) return WriteCount(out, static_cast<uint32_t>(count));
  // Above 2^32: eight digits at a time from the right, each group in 32 bits.
  const uint64_t upper = count / 100000000u;
  const auto low = static_cast<uint32_t>(count - upper * 100000000u);
  std::size_t n;
  if ((upper >> 32) == 0) {
    n = WriteCount(out, static_cast<uint32_t>(upper));
  } else {
    const uint64_t top = upper / 100000000u;
    n = WriteCount(out, static_cast<uint32_t>(top));
    WriteFixedDigits(out + n, static_cast<uint32_t>(upper - top * 100000000u), 8);
    n += 8;
  }
  WriteFixedDigits(out + n, low, 8);
  return n + 8;
}

// The magnitude of a finite double times 10^Decimals, rounded to an integer exactly as the C
// library's "%.<Decimals>f" rounds it: the binary value itself, an exact tie to the even
// neighbour. From the double's bits, in integers: the significand times 10^Decimals has at most
// 63 bits, and shifting out the fraction bits leaves the rounded magnitude and the rest to
// round by. kTooLong when the integer part alone would make the text longer than any field.
inline constexpr uint64_t kTooLong = ~uint64_t(0);
template <int Decimals>
inline uint64_t ScaledMagnitude(uint64_t bits) {
  static_assert(Decimals == 2 || Decimals == 3, "");
  constexpr uint32_t kScale = Decimals == 2 ? 100 : 1000;
  const auto biasedExponent = static_cast<uint32_t>(bits >> 52) & 0x7ffu;
  // Zero and the subnormals: far below the last decimal, and not ties.
  if (biasedExponent == 0) return 0;
  const uint64_t significand = (bits & ((uint64_t(1) << 52) - 1)) | (uint64_t(1) << 52);
  // value = significand * 2^-fractionBits
  const int fractionBits = 1075 - static_cast<int>(biasedExponent);
  if (fractionBits <= 0) {
    // A whole number of 2^53 or more; from 10^(19 - Decimals) on its text has more than 20
    // characters.
    constexpr uint64_t kWholeLimit = Decimals == 2 ? 100000000000000000u : 10000000000000000u;
    if (fractionBits < -10) return kTooLong;
    const uint64_t whole = significand << -fractionBits;
    return whole < kWholeLimit ? whole * kScale : kTooLong;
  }
  // Below 2^-11 (all 63 bits of the product shifted out): less than half of the last decimal.
  if (fractionBits > 63) return 0;
  const uint64_t product = significand * kScale;  // below 2^53 * 2^10
  uint64_t rounded = product >> fractionBits;
  const uint64_t rest = product - (rounded << fractionBits);
  const uint64_t half = uint64_t(1) << (fractionBits - 1);
  if (rest > half || (rest == half && (rounded & 1) != 0)) ++rounded;
  return rounded;
}

// The text of a rounded magnitude (the number times 10^Decimals) below 2^32: sign, units, point,
// decimals and the terminator; returns its length.
template <int Decimals>
[[gnu::always_inline]] inline int32_t PutFixed(char* field, bool negative, uint32_t scaled) {
  constexpr uint32_t kScale = Decimals == 2 ? 100 : 1000;
  const uint32_t units = scaled / kScale;
  std::size_t n = 0;
  if (negative) field[n++] = '-';
  n += WriteCount(field + n, units);
  field[n] = '.';
  if constexpr (Decimals == 2)
    PutPair(field + n + 1, scaled - units * kScale);
  else
    PutTriple(field + n + 1, scaled - units * kScale);
  n += 1 + Decimals;
  field[n] = 0;
  return static_cast<int32_t>(n);
}

// "%0.<Decimals>f" of the double with these bits into a number field of 21 bytes (terminated),
// '.' as the decimal separator; returns the text's length, 0 when it would be longer than 20
// characters (the field is then left empty), and -1, writing nothing, for infinities and NaNs,
// whose text is the C library's own. Every double: the 64-bit way of ScaledMagnitude.
template <int Decimals>
int32_t WriteFixedAnyBits(char* field, uint64_t bits);

// WriteFixedAnyBits, the same text, for the numbers the lines hold: from 2^-10 up to 2^20 (below
// about 1 048 576), where the significand times 10^Decimals keeps the digits to show in its high
// word, so that the rounding is 32-bit arithmetic. Every other double goes to WriteFixedAnyBits.
template <int Decimals>
[[gnu::always_inline]] inline int32_t WriteFixed(char* field, uint64_t bits) {
  constexpr uint32_t kScale = Decimals == 2 ? 100 : 1000;
  const auto high = static_cast<uint32_t>(bits >> 32);
  // value = significand * 2^-(shift + 33), the significand of 53 bits
  const uint32_t shift = 1042u - ((high >> 20) & 0x7ffu);
  if (shift > 30) return WriteFixedAnyBits<Decimals>(field, bits);
  const uint64_t lowProduct = uint64_t(static_cast<uint32_t>(bits)) * kScale;
  const uint32_t highProduct =
      ((high & 0xfffffu) | 0x100000u) * kScale + static_cast<uint32_t>(lowProduct >> 32);
  // The magnitude scaled and shifted to keep one bit of its fraction: the half; below it, only
  // whether anything is left.
  const uint32_t twice = highProduct >> shift;
  const bool rest = ((highProduct & ((1u << shift) - 1)) | static_cast<uint32_t>(lowProduct)) != 0;
  uint32_t scaled = twice >> 1;
  // Above the half, or on it exactly with an odd neighbour below: up.
  if ((twice & 1) != 0 && (rest || (scaled & 1) != 0)) ++scaled;
  return PutFixed<Decimals>(field, (high >> 31) != 0, scaled);
}

// The sign and digits of value, at least width digits of them (zeros in front), as "%0<w>d"
// writes them, into out with room for them (at most 25 characters); returns their count.
inline std::size_t WriteSigned(char* out, int32_t value, int width) {
  const bool negative = value < 0;
  const uint32_t magnitude = negative ? 0u - uint32_t(value) : uint32_t(value);
  std::size_t n = 0;
  if (negative) out[n++] = '-';
  return n + WriteDigits(out + n, magnitude, negative ? width - 1 : width);
}

// "%04d" of a line number: four digits straight from the pair table for 0..9999, the general
// form (a sign, more digits) otherwise. out has room for eleven characters.
[[gnu::always_inline]] inline std::size_t WritePadded4(char* out, int32_t value) {
  if (static_cast<uint32_t>(value) < 10000) {
    const uint32_t v = static_cast<uint32_t>(value), high = v / 100;
    PutPair(out, high);
    PutPair(out + 2, v - high * 100);
    return 4;
  }
  return WriteSigned(out, value, 4);
}

// "%06d" of a customer number: six digits from the pair table for 0..999999, the general form
// otherwise. out has room for eleven characters.
[[gnu::always_inline]] inline std::size_t WritePadded6(char* out, int32_t value) {
  if (static_cast<uint32_t>(value) < 1000000) {
    const uint32_t v = static_cast<uint32_t>(value), high = v / 10000, low = v - high * 10000;
    const uint32_t lowHigh = low / 100;
    PutPair(out, high);
    PutPair(out + 2, lowHigh);
    PutPair(out + 4, low - lowHigh * 100);
    return 6;
  }
  return WriteSigned(out, value, 6);
}

// "%03d%06d" of warehouse and product numbers within those widths: nine digits, and one byte
// more written. False (nothing written) for numbers outside them.
[[gnu::always_inline]] inline bool WriteProductId(char* out, int32_t warehouse, int32_t product) {
  if (static_cast<uint32_t>(warehouse) > 999 || static_cast<uint32_t>(product) > 999999)
    return false;
  const uint32_t p = static_cast<uint32_t>(product), high = p / 1000;
  PutTriple(out, static_cast<uint32_t>(warehouse));
  PutTriple(out + 3, high);
  PutTriple(out + 6, p - high * 1000);
  return true;
}

// "%0.3f" of thousandths / 1000.0 (the exact decimal, see FormatThousandths), unterminated, and
// one byte more written; at most twelve characters.
[[gnu::always_inline]] inline std::size_t WriteThousandths(char* out, int32_t thousandths) {
  std::size_t n = 0;
  const bool negative = thousandths < 0;
  const uint32_t magnitude = negative ? 0u - uint32_t(thousandths) : uint32_t(thousandths);
  if (negative) out[n++] = '-';
  const uint32_t units = magnitude / 1000;
  n += WriteCount(out + n, units);
  out[n] = '.';
  PutTriple(out + n + 1, magnitude - units * 1000);
  return n + 4;
}

template <int Decimals>
[[gnu::noinline]] int32_t WriteFixedAnyBits(char* field, uint64_t bits) {
  constexpr uint32_t kScale = Decimals == 2 ? 100 : 1000;
  if ((~bits & (uint64_t(0x7ff) << 52)) == 0) return -1;
  const bool negative = (bits >> 63) != 0;
  const uint64_t scaled = ScaledMagnitude<Decimals>(bits);
  if ((scaled >> 32) == 0) return PutFixed<Decimals>(field, negative, static_cast<uint32_t>(scaled));
  // At most 20 characters: the sign, the digits and the point.
  if (scaled >= (negative ? 1000000000000000000u : 10000000000000000000u)) {
    field[0] = 0;
    return 0;
  }
  const uint64_t units = scaled / kScale;
  std::size_t n = 0;
  if (negative) field[n++] = '-';
  n += WriteCount64(field + n, units);
  field[n] = '.';
  const auto fraction = static_cast<uint32_t>(scaled - units * kScale);
  WriteFixedDigits(field + n + 1, fraction, Decimals);
  n += 1 + Decimals;
  field[n] = 0;
  return static_cast<int32_t>(n);
}

}  // namespace
}  // namespace number_text
}  // namespace zolt

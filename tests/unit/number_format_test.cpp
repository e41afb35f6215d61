// The row numbers formatted without a formatted print must be exactly what the C library's
// formats give, for every value a row can hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "collect/number_text.h"
#include "collect/text_functions.h"

namespace zolt {
namespace {

std::vector<int32_t> Values() {
  std::vector<int32_t> v = {0,      1,      -1,      5,        -5,        9,        10,
                            99,     100,    -99,     -100,     999,       1000,     -1000,
                            1001,   -1001,  250,     -250,     12500,     -1500,    999999,
                            1000000, -999999, 123456789, INT32_MAX, INT32_MIN, INT32_MIN + 1,
                            32767,  -32768};
  // Where the count of digits changes, each side.
  for (int64_t power = 10; power <= 1000000000; power *= 10)
    for (int64_t near : {power - 1, power, power + 1})
      for (int64_t signed_ : {near, -near}) v.push_back(static_cast<int32_t>(signed_));
  std::mt19937 random(7);
  std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX);
  std::uniform_int_distribution<int32_t> small(-200000, 200000);
  for (int i = 0; i < 20000; ++i) v.push_back(i % 2 ? any(random) : small(random));
  return v;
}

std::string Printf(const char* format, int32_t a) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, a);
  return buf;
}

TEST(NumberFormat, PaddedIntegersAsPrintfFormatsThem) {
  for (int32_t v : Values()) {
    for (auto [width, format] : {std::pair{4, "%04d"}, std::pair{6, "%06d"}, std::pair{3, "%03d"}}) {
      char out[21];
      const std::size_t length = FormatPadded(out, sizeof out, v, width);
      ASSERT_EQ(std::string(out), Printf(format, v)) << v;
      ASSERT_EQ(length, std::strlen(out));
    }
  }
}

// Every width from none to wider than the field, at the values where the count of digits
// changes: the digits are counted from the width up, and a wide field is zeros in front.
TEST(NumberFormat, PaddedIntegersAtEveryWidth) {
  std::vector<int32_t> values = {0, INT32_MAX, INT32_MIN, INT32_MIN + 1};
  for (int64_t power = 1; power <= 1000000000; power *= 10)
    for (int64_t v : {power - 1, power, power + 1, -power + 1, -power, -power - 1})
      values.push_back(static_cast<int32_t>(v));
  for (int32_t v : values) {
    for (int width = 0; width <= 24; ++width) {
      char out[21];
      const std::size_t length = FormatPadded(out, sizeof out, v, width);
      ASSERT_EQ(length, std::strlen(out));
      char format[16];
      std::snprintf(format, sizeof format, "%%0%dd", width);
      std::string expected = Printf(format, v);
      expected.resize(std::min<std::size_t>(expected.size(), sizeof out - 1));
      ASSERT_EQ(std::string(out), expected) << v << " width " << width;
    }
  }
}

TEST(NumberFormat, ProductIdsAsPrintfFormatsThem) {
  for (int32_t w : {0, 1, 9, 10, 99, 100, 999, 1000, -1, -10, 32767, -32768}) {
    for (int32_t p : Values()) {
      char out[51];
      const std::size_t length = FormatProductId(out, sizeof out, w, p);
      ASSERT_EQ(length, std::strlen(out));
      char expected[64];
      std::snprintf(expected, sizeof expected, "%03d%06d", w, p);
      ASSERT_EQ(std::string(out), expected) << w << " " << p;
    }
  }
}

TEST(NumberFormat, ThousandthsAsPrintfFormatsTheirQuotient) {
  for (int32_t v : Values()) {
    char out[kNumberFieldSize];
    const std::size_t length = FormatThousandths(out, v);
    ASSERT_EQ(length, std::strlen(out));
    char expected[64];
    std::snprintf(expected, sizeof expected, "%0.3f", v / 1000.0);
    ASSERT_EQ(std::string(out), expected) << v;
  }
}

TEST(NumberFormat, CutToTheirField) {
  char out[5];
  EXPECT_EQ(FormatProductId(out, sizeof out, 1, 23), 4u);
  EXPECT_EQ(std::string(out), "0010");
  EXPECT_EQ(FormatPadded(out, sizeof out, -123456, 6), 4u);
  EXPECT_EQ(std::string(out), "-123");
}

// The writers the line former puts straight into a line: the same texts as the formats, and
// their lengths (the byte some write past the text is not part of it).
TEST(NumberFormat, LineWritersAsPrintfFormatsThem) {
  for (int32_t v : Values()) {
    char out[32];
    std::size_t n = number_text::WritePadded4(out, v);
    ASSERT_EQ(std::string(out, n), Printf("%04d", v));
    n = number_text::WritePadded6(out, v);
    ASSERT_EQ(std::string(out, n), Printf("%06d", v));
    n = number_text::WriteThousandths(out, v);
    char expected[64];
    std::snprintf(expected, sizeof expected, "%0.3f", v / 1000.0);
    ASSERT_EQ(std::string(out, n), expected);
    for (int32_t w : {0, 1, 9, 10, 99, 100, 999, 1000, -1, 32767}) {
      const bool within = w >= 0 && w <= 999 && v >= 0 && v <= 999999;
      ASSERT_EQ(number_text::WriteProductId(out, w, v), within) << w << " " << v;
      std::snprintf(expected, sizeof expected, "%03d%06d", w, v);
      if (within) {
        ASSERT_EQ(std::string(out, 9), expected);
      }
    }
  }
}

// Values with two decimals: the C library's "%0.2f" of a double, whose rounding of the binary
// value (ties to even for the exact ties) is what the files have always held.
TEST(NumberFormat, HundredthsAsPrintfFormatsTheDouble) {
  std::vector<double> v = {0.0,   -0.0,   0.125,  0.375,   0.625,   -0.125,  2.675,   1.005,
                           0.005, -0.005, 0.0049, -0.0049, 0.015,   1e-300,  -1e-300, 99.995,
                           1e7,   9999999.995, 1e9,   -1e9,    1e15,    123456789.125, 0.5, 1.5,
                           // the halves, each side of the widest number the integers take,
                           // and the values that round to zero with a sign
                           2.5,   -2.5,   0.045,  -0.045,  1234.565, -1234.565, 9999999.99,
                           9999999.994, -9999999.994, 9999999.996, 10000000.0, -10000000.0,
                           10000000.004, 9999999.999, -0.001, -0.004999, 0.004999, 0.01, -0.01,
                           0.994999, 0.995, 0.995001, 99.994999, 99.995001, 214748.3647,
                           -214748.3648, 429496.7295};
  std::mt19937 random(11);
  std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX);
  std::uniform_int_distribution<int32_t> small(-2000000, 2000000);
  std::uniform_real_distribution<double> real(-1e6, 1e6);
  for (int i = 0; i < 20000; ++i) {
    // Line values are ten-thousandths of the currency unit, summed when lines merge.
    v.push_back((i % 2 ? any(random) : small(random)) / 10000.0);
    v.push_back((double(small(random)) + double(small(random))) / 10000.0);
    v.push_back(real(random));
    v.push_back(small(random) / 1000.0 + 0.005);
  }
  for (double d : v) {
    char out[kNumberFieldSize];
    const auto length = static_cast<std::size_t>(FormatDecimal(out, d, 2));
    ASSERT_EQ(length, std::strlen(out));
    char expected[400];
    const int n = std::snprintf(expected, sizeof expected, "%0.2f", d);
    if (n > 20) expected[0] = 0;  // too long for the field: left out
    ASSERT_EQ(std::string(out), expected) << d;
  }
}


// The C library's "%0.2f" or "%0.3f" of the double, or the empty field when that is longer than
// the field's 20 characters.
std::string PrintfFixed(double d, int decimals) {
  char expected[400];
  const int n = std::snprintf(expected, sizeof expected, decimals == 3 ? "%0.3f" : "%0.2f", d);
  return n > 20 ? std::string() : std::string(expected);
}

double FromBits(uint64_t bits) {
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

// The doubles where a text from the bits could go wrong: the exact ties of each number of
// decimals and their neighbours, every exponent, the widest texts of each sign, where the
// scaled value leaves 32 bits, the whole numbers from 2^52 on, the smallest numbers, negative
// zero, infinities and NaNs.
std::vector<double> EdgeDoubles() {
  std::vector<double> v = {0.0, -0.0, 5e-324, -5e-324, 2.2250738585072014e-308, 1e-300, 0.0005,
                           -0.0005, 0.00049999999999999, 0.004999999999999999, 0.005, -0.005,
                           0.5, 1.5, 2.5, -2.5, 1e16, 1e17, -1e16, -1e17, 1e18, 1e19, 1e20, 1e300,
                           -1e300, 1.7976931348623157e308, 4503599627370496.0,
                           9007199254740992.0, 9007199254740993.0, 18014398509481984.0,
                           // the widest texts: 20 characters, and one more
                           99999999999999984.0, 99999999999999999.0, -9999999999999998.0,
                           -9999999999999999.0, 9999999999999998.0, 999999999999999.875,
                           -999999999999999.875, 99999999999999.995, 9999999999999999.0,
                           // the scaled magnitude each side of 2^32
                           42949672.95, 42949672.96, -42949672.95, 4294967.295, 4294967.296,
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN(),
                           -std::numeric_limits<double>::quiet_NaN(),
                           FromBits(0x7ff0000000000001u), FromBits(0xfff8000000000001u)};
  // Exact ties: hundredths' halves are multiples of 1/8, thousandths' halves of 1/16.
  for (double whole : {0.0, 1.0, 2.0, 99.0, 12345.0, 4294967.0, 42949672.0, 1099511627776.0,
                       70368744177664.0})
    for (int sixteenth = 1; sixteenth < 16; sixteenth += 2)
      for (double sign : {1.0, -1.0}) {
        const double tie = sign * (whole + sixteenth / 16.0);
        const double twice = sign * (whole + sixteenth / 8.0);
        for (double t : {tie, twice}) {
          v.push_back(t);
          v.push_back(std::nextafter(t, 0.0));
          v.push_back(std::nextafter(t, 2 * t));
        }
      }
  // Every exponent, with the smallest, the largest and a middling significand.
  for (int exponent = -1074; exponent <= 1023; ++exponent)
    for (double significand : {1.0, 1.5, 1.9999999999999998})
      for (double sign : {1.0, -1.0}) v.push_back(sign * std::ldexp(significand, exponent));
  return v;
}

std::vector<double> RandomDoubles() {
  std::vector<double> v;
  std::mt19937_64 random(13);
  std::uniform_int_distribution<uint64_t> bits;
  std::uniform_int_distribution<int> exponent(-40, 60);
  std::uniform_int_distribution<int64_t> tenThousandths(-100000000000, 100000000000);
  for (int i = 0; i < 50000; ++i) {
    const uint64_t b = bits(random);
    // Any bits at all (most are far too large or too small for a field) ...
    v.push_back(FromBits(b));
    // ... any significand at the exponents the fields show ...
    const double significand = FromBits((b & 0x800fffffffffffffu) | 0x3ff0000000000000u);
    v.push_back(std::ldexp(significand, exponent(random)));
    // ... and values as the lines hold them: ten-thousandths of the currency unit.
    v.push_back(static_cast<double>(tenThousandths(random)) / 10000.0);
  }
  return v;
}

// Every double, whatever its bits: the text the C library gives, made from the bits alone.
TEST(NumberFormat, DecimalsAsPrintfFormatsEveryDouble) {
  for (const auto& [name, values] :
       {std::pair{"edge", EdgeDoubles()}, std::pair{"random", RandomDoubles()}}) {
    SCOPED_TRACE(name);
    for (double d : values) {
      for (int decimals : {2, 3}) {
        char out[kNumberFieldSize + 1];
        out[kNumberFieldSize] = 'X';
        const auto length = static_cast<std::size_t>(FormatDecimal(out, d, decimals));
        ASSERT_EQ(out[kNumberFieldSize], 'X') << d;
        ASSERT_EQ(length, std::strlen(out)) << d;
        char bits[24];
        uint64_t b;
        std::memcpy(&b, &d, sizeof b);
        std::snprintf(bits, sizeof bits, "%016llx", static_cast<unsigned long long>(b));
        ASSERT_EQ(std::string(out), PrintfFixed(d, decimals)) << bits << " " << decimals;
      }
    }
  }
}

}  // namespace
}  // namespace zolt

// The row numbers formatted without a formatted print must be exactly what the C library's
// formats give, for every value a row can hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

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

}  // namespace
}  // namespace zolt

// The row numbers formatted without a formatted print must be exactly what the C library's
// formats give, for every value a row can hold.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdint>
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
      FormatPadded(out, sizeof out, v, width);
      ASSERT_EQ(std::string(out), Printf(format, v)) << v;
    }
  }
}

TEST(NumberFormat, ProductIdsAsPrintfFormatsThem) {
  for (int32_t w : {0, 1, 9, 10, 99, 100, 999, 1000, -1, -10, 32767, -32768}) {
    for (int32_t p : Values()) {
      char out[51];
      FormatProductId(out, sizeof out, w, p);
      char expected[64];
      std::snprintf(expected, sizeof expected, "%03d%06d", w, p);
      ASSERT_EQ(std::string(out), expected) << w << " " << p;
    }
  }
}

TEST(NumberFormat, ThousandthsAsPrintfFormatsTheirQuotient) {
  for (int32_t v : Values()) {
    char out[kNumberFieldSize];
    FormatThousandths(out, v);
    char expected[64];
    std::snprintf(expected, sizeof expected, "%0.3f", v / 1000.0);
    ASSERT_EQ(std::string(out), expected) << v;
  }
}

TEST(NumberFormat, CutToTheirField) {
  char out[5];
  FormatProductId(out, sizeof out, 1, 23);
  EXPECT_EQ(std::string(out), "0010");
  FormatPadded(out, sizeof out, -123456, 6);
  EXPECT_EQ(std::string(out), "-123");
}

}  // namespace
}  // namespace zolt

// The shared text functions: quote doubling, hyphen removal, export dates and numbers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "collect/text_functions.h"
#include "contract/host_calls.h"
#include "tests/unit/harness.h"
#include "tests/unit/page_edges.h"
#include "tests/unit/slot_override.h"

namespace zolt {
namespace {

class TextFunctionsTest : public testing::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    StartHost();
  }
};

TEST_F(TextFunctionsTest, QuoteForCsvDoublesQuotesWithinTheField) {
  struct Case {
    std::string text;
    std::size_t width;
    std::string expected;
  };
  const Case cases[] = {
      {"Pod Lipa", 20, "Pod Lipa"},
      {"\"Pod Lipa\"", 20, "\"\"Pod Lipa\"\""},
      {"", 5, ""},
      {"\"", 3, "\"\""},
      {"abcd", 5, "abcd"},
      // Grown past the field: cut at width - 1.
      {"ab\"c", 5, "ab\"\""},
      {"a\"bcdefgh", 10, "a\"\"bcdefg"},
      // A pair that does not fit whole is left out whole: never a lone quote at the end.
      {"abc\"", 5, "abc"},
      {"ab\"\"", 5, "ab\"\""},
      {"\"\"\"", 6, "\"\"\"\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("'" + c.text + "' width " + std::to_string(c.width));
    ASSERT_LT(c.text.size(), c.width) << "the text must fit its field";
    char field[64];
    std::memset(field, 'X', sizeof field);
    std::memcpy(field, c.text.c_str(), c.text.size() + 1);
    EXPECT_EQ(QuoteForCsv(field, c.width), 0);
    EXPECT_EQ(std::string(field), c.expected);
    EXPECT_EQ(field[c.width], 'X') << "written past the field";
  }
}

TEST_F(TextFunctionsTest, QuoteForCsvCountsBothQuotesTowardsAFullName) {
  // A name of 255 characters with one quote: doubled, it keeps 255 characters.
  std::string name = "\"" + std::string(254, 'n');
  char field[257];
  field[256] = 'X';
  std::memcpy(field, name.c_str(), name.size() + 1);
  QuoteForCsv(field, 256);
  EXPECT_EQ(std::string(field), "\"\"" + std::string(253, 'n'));
  EXPECT_EQ(field[256], 'X');
}

// The one-pass copy of a quoted field leaves exactly what a bounded copy and then the quoting
// leave: texts of letters and quotes (runs of them, at the cut and at the end), cut by the
// copy's maximum and by the field, and never a byte past the text's terminator.
TEST_F(TextFunctionsTest, CopyQuotedLeavesWhatACopyAndTheQuotingLeave) {
  uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u, seed >> 16; };
  // Also copies longer than the field, and none at all.
  const std::pair<std::size_t, int32_t> fields[] = {{101, 100}, {15, 14}, {5, 4},  {10, 3},
                                                    {2, 1},     {10, 20}, {3, 0}, {1, 5}};
  for (int trial = 0; trial < 4000; ++trial) {
    std::string source(next() % 120, 'a');
    // Every other text has its quotes seldom, so that many have none.
    const uint32_t quoteEvery = trial % 2 ? 3 : 150;
    for (char& c : source) c = next() % quoteEvery == 0 ? '"' : char('a' + next() % 26);
    for (auto [width, maximum] : fields) {
      SCOPED_TRACE("'" + source + "' width " + std::to_string(width) + " maximum " +
                   std::to_string(maximum));
      char expected[128], got[128];
      std::memset(expected, 0, sizeof expected);
      std::memset(got, 0, sizeof got);
      CopyText(expected, source.c_str(), maximum);
      QuoteForCsv(expected, width);
      CopyQuoted(got, width, source.c_str(), maximum);
      ASSERT_EQ(std::string(got), std::string(expected));
      // A copy longer than the field leaves its bytes behind the quoted text; the one-pass copy
      // stays within the field.
      if (std::size_t(maximum) < width)
        ASSERT_EQ(std::memcmp(got, expected, sizeof got), 0) << got << " / " << expected;
      else
        for (std::size_t i = width; i < sizeof got; ++i) ASSERT_EQ(got[i], 0) << i;
    }
  }
  char field[8];
  std::memset(field, 'X', sizeof field);
  CopyQuoted(field, 8, nullptr, 7);  // no text: an empty one, as CopyText gives
  EXPECT_EQ(field[0], 0);
  EXPECT_EQ(field[1], 'X');
}

// Quoting in place reads the field's text and nothing behind the field's last byte.
TEST_F(TextFunctionsTest, QuoteForCsvReadsNoByteBehindItsField) {
  testing::GuardedPage page;
  const std::string texts[] = {"", "abc", "abcdefg", "abcdefgh", "ab\"cdefg", "abcdefg\""};
  for (const std::string& text : texts)
    for (std::size_t width = text.size() + 1; width <= text.size() + 6; ++width) {
      SCOPED_TRACE("'" + text + "' width " + std::to_string(width));
      char* field = page.end() - width;
      std::memset(field, 0, width);
      std::memcpy(field, text.c_str(), text.size());
      char expected[32] = {};
      std::memcpy(expected, text.c_str(), text.size());
      QuoteForCsv(expected, width);
      QuoteForCsv(field, width);
      EXPECT_EQ(std::string(field), std::string(expected));
    }
}

TEST_F(TextFunctionsTest, StripHyphensStaysWithinItsDestination) {
  struct Case {
    std::string source;
    std::size_t size;
    std::string expected;
  };
  const Case cases[] = {
      {"123-456-78-90", 51, "1234567890"},
      {"PL 123-456-78-90", 51, "PL 1234567890"},
      {"", 51, ""},
      {"----", 51, ""},
      {std::string(60, '7'), 51, std::string(50, '7')},
      {"1-" + std::string(55, '2'), 51, "1" + std::string(49, '2')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    char destination[80];
    std::memset(destination, 'X', sizeof destination);
    EXPECT_EQ(StripHyphens(destination, c.source.c_str(), c.size), 0);
    EXPECT_EQ(std::string(destination), c.expected);
    EXPECT_EQ(destination[c.size], 'X');
  }
}

TEST_F(TextFunctionsTest, StripHyphensReadsAtMostItsMaximum) {
  struct Case {
    std::string source;
    std::size_t maximum;
    std::string expected;
  };
  const Case cases[] = {
      {"123-456-78-90", 255, "1234567890"},
      {"123-456-78-90", 13, "1234567890"},
      {"123-456-78-90", 5, "1234"},
      {"123-456-78-90", 0, ""},
      // Hyphens up to the maximum leave nothing of what follows them.
      {std::string(255, '-') + "12", 255, ""},
      {std::string(254, '-') + "12", 255, "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source + " " + std::to_string(c.maximum));
    char destination[52];
    std::memset(destination, 'X', sizeof destination);
    StripHyphens(destination, c.source.c_str(), 51, c.maximum);
    EXPECT_EQ(std::string(destination), c.expected);
    EXPECT_EQ(destination[51], 'X');
  }
}

TEST_F(TextFunctionsTest, ExportDateIsTheDisplayFormWithHyphens) {
  char date[kDateFieldSize + 1];
  date[kDateFieldSize] = 'X';
  FormatExportDate(date, "20240301");
  EXPECT_STREQ(date, "01-03-2024");
  FormatExportDate(date, "");
  EXPECT_STREQ(date, "");
  EXPECT_EQ(date[kDateFieldSize], 'X');
}

// What the host writes into the date's room, as the field then reads: its first ten characters
// at most, each '.' as '-', whether the host ends the text, leaves it unterminated or writes
// nothing at all.
const char* gHostDateText = nullptr;
std::size_t gHostDateBytes = 0;
void ZOLT_CDECL WriteHostDate(char* destination, const char*) {
  std::memcpy(destination, gHostDateText, gHostDateBytes);
}

TEST_F(TextFunctionsTest, ExportDateTakesTheFirstTenCharactersOfWhatTheHostWrites) {
  struct Case {
    const char* written;
    std::size_t bytes;  // written without its terminator when bytes is its length
    const char* expected;
  };
  const Case cases[] = {
      {"01.03.2024", 11, "01-03-2024"},
      {"01.03.2024", 10, "01-03-2024"},
      {"1.3.24", 6, "1-3-24"},
      {"1.3", 3, "1-3"},
      {"", 0, ""},
      {"2024.03.01 12:00", 17, "2024-03-01"},
      {"...........", 11, "----------"},
      {"ab\0cd.ef", 9, "ab"},
      {"01.0\0.2024", 11, "01-0"},
      {"01.03.20\0" "24", 11, "01-03-20"},
      {"-/.\x7f\xae.\xff.20", 11, "-/-\x7f\xae-\xff-20"},
  };
  testing::SlotOverride formatDate(kSlot_HostFormatDate, reinterpret_cast<void*>(&WriteHostDate));
  for (const Case& c : cases) {
    gHostDateText = c.written;
    gHostDateBytes = c.bytes;
    char date[kDateFieldSize + 1];
    std::memset(date, 'X', sizeof date);
    FormatExportDate(date, "20240301");
    EXPECT_STREQ(date, c.expected) << c.written;
    EXPECT_EQ(date[kDateFieldSize], 'X') << c.written;
  }
}

TEST_F(TextFunctionsTest, DecimalsUseThePointAndFitTheField) {
  struct Case {
    double number;
    int decimals;
    const char* expected;
  };
  const Case cases[] = {
      {250 / 1000.0, 3, "0.250"},
      {-250 / 1000.0, 3, "-0.250"},
      {500 / 10000.0, 2, "0.05"},
      {0.0, 2, "0.00"},
      {-1500 / 1000.0, 3, "-1.500"},
      {0.125, 2, "0.12"},  // exact ties: the C library's rounding, the same in both builds
      {0.375, 2, "0.38"},
      {2147483647 / 1000.0, 3, "2147483.647"},
      {-2147483648 / 1000.0, 3, "-2147483.648"},
      {1e16, 2, "10000000000000000.00"},  // exactly 20 characters
      // Longer than the field: left out rather than cut into a different number.
      {1e17, 2, ""},
      {1e300, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    char field[kNumberFieldSize + 1];
    field[kNumberFieldSize] = 'X';
    EXPECT_EQ(FormatDecimal(field, c.number, c.decimals), int32_t(std::strlen(c.expected)));
    EXPECT_STREQ(field, c.expected);
    EXPECT_EQ(field[kNumberFieldSize], 'X');
  }
}

}  // namespace
}  // namespace zolt

// The reference host's clock, host dates and text services.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include <cstring>
#include <string>

#include "host/screen/typed_date.h"
#include "host/torvel/services.h"
#include "host/torvel/state.h"
#include "tests/unit/harness.h"
#include "tests/unit/page_edges.h"

namespace zolt {
namespace {

class ClockTextTest : public testing::HostTest {};

TEST_F(ClockTextTest, TheClockComesFromTheSetup) {
  setup.today = "2024-02-29";
  setup.now = "23:59:07";
  StartHost();
  char buffer[256];
  std::memset(buffer, 'x', sizeof buffer);
  Torvel_HostTodayDate(buffer);
  EXPECT_STREQ(buffer, "20240229");
  Torvel_HostNowTime(buffer, 0);
  EXPECT_STREQ(buffer, "23:59:07");
}

TEST_F(ClockTextTest, BadClockSettingsAreRejectedNamingTheOption) {
  struct Case { const char *today, *now, *message; } cases[] = {
      {"2023-02-29", nullptr, "--today: '2023-02-29' is not a date YYYY-MM-DD"},
      {"2024-1-01", nullptr, "--today"},
      {"01.03.2024", nullptr, "--today"},
      {nullptr, "24:00:00", "--now: '24:00:00' is not a time HH:MM:SS"},
      {nullptr, "12:60:00", "--now"},
      {nullptr, "9:00:00", "--now"},
  };
  for (const Case& c : cases) {
    setup.today = c.today;
    setup.now = c.now;
    std::string error;
    EXPECT_EQ(testing::ConfigureHostAndBind(setup, &error), 2) << c.message;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

TEST_F(ClockTextTest, TypedDatesBecomeHostDates) {
  struct Case { const char* typed; const char* host; } cases[] = {
      {"2024-02-29", "20240229"}, {"1999-12-31", "19991231"}, {"2023-02-29", nullptr},
      {"2024-13-01", nullptr},    {"2024-00-10", nullptr},    {"2024-04-31", nullptr},
      {"2024-04-1", nullptr},     {"2024/04/10", nullptr},    {"", nullptr},
  };
  for (const Case& c : cases) {
    std::string host = "unchanged";
    EXPECT_EQ(torvel::TypedDateToHostDate(c.typed, &host), c.host != nullptr) << c.typed;
    if (c.host) {
      EXPECT_EQ(host, c.host);
    }
  }
}

TEST_F(ClockTextTest, DateArithmeticAcrossMonthsYearsAndLeapDays) {
  StartHost();
  struct Case { const char* date; int32_t days; const char* result; } cases[] = {
      {"20240301", -1, "20240229"}, {"20230301", -1, "20230228"}, {"21000301", -1, "21000228"},
      {"20000301", -1, "20000229"}, {"20240101", -1, "20231231"}, {"20231231", 1, "20240101"},
      {"20240229", -6, "20240223"}, {"20240115", 0, "20240115"},  {"20240115", 366, "20250115"},
      {"2024011", 1, ""},           {"", 1, ""},                  {"20240230", 1, ""},
      {"99991231", 1, ""},          {"00010101", -1, ""},  // would leave the four-digit years
  };
  for (const Case& c : cases) {
    char buffer[256];
    std::strcpy(buffer, c.date);
    Torvel_HostDateAddDays(buffer, buffer, c.days);  // the plug-in passes one buffer twice
    EXPECT_STREQ(buffer, c.result) << c.date << " " << c.days;
  }
}

TEST_F(ClockTextTest, DateDifferenceIsPositiveWhenTheFirstIsLater) {
  StartHost();
  struct Case { const char *a, *b; int32_t diff; } cases[] = {
      {"20240301", "20240229", 1}, {"20240223", "20240229", -6}, {"20240229", "20240229", 0},
      {"20250101", "20240101", 366}, {"", "20240101", -1}, {"20240101", "garbage!", 1},
  };
  for (const Case& c : cases) {
    int32_t diff = Torvel_HostDateDiff(c.a, c.b);
    if (c.diff > 0) {
      EXPECT_GT(diff, 0) << c.a << " " << c.b;
    }
    if (c.diff < 0) {
      EXPECT_LT(diff, 0) << c.a << " " << c.b;
    }
    if (c.diff == 0) {
      EXPECT_EQ(diff, 0);
    }
    if (c.a[0] && std::strcmp(c.b, "garbage!") != 0) {
      EXPECT_EQ(diff, c.diff) << c.a << " " << c.b;
    }
  }
}

// The day counts behind the differences, against the calendar of the standard library, at the
// ends of months (leap days among them) across the four-digit years.
TEST_F(ClockTextTest, DayCountsFollowTheCalendarAcrossTheFourDigitYears) {
  StartHost();
  using namespace std::chrono;
  const sys_days first = year{1} / January / 1;
  for (int y = 1; y <= 9999; y += 7)
    for (unsigned m : {1u, 2u, 3u, 12u}) {
      const year_month_day last = year{y} / month{m} / std::chrono::last;
      char text[40];
      std::snprintf(text, sizeof text, "%04d%02u%02u", y, m, unsigned(last.day()));
      ASSERT_EQ(Torvel_HostDateDiff(text, "00010101"), (sys_days{last} - first).count()) << text;
    }
}

// A host date is eight ASCII digits of a calendar day: any other byte among them, or a day the
// calendar does not have, is no date, so it has no display form.
TEST_F(ClockTextTest, OnlyEightDigitsOfACalendarDayAreAHostDate) {
  StartHost();
  for (const char* text : {"2024O101", "2024-101", "2024\xB2" "101", "20241301", "20240100",
                           "00000101", "20230229", "2024010", "/0240101", ":0240101"}) {
    char buffer[16];
    Torvel_HostFormatDate(buffer, text);
    EXPECT_STREQ(buffer, "") << text;
  }
}

TEST_F(ClockTextTest, DisplayFormIsDayMonthYearWithDots) {
  StartHost();
  struct Case { const char* date; const char* shown; } cases[] = {
      {"20240229", "29.02.2024"}, {"19990105", "05.01.1999"}, {"20240230", ""}, {"", ""}};
  for (const Case& c : cases) {
    char buffer[32];
    std::memset(buffer, 'x', sizeof buffer);
    Torvel_HostFormatDate(buffer, c.date);
    EXPECT_STREQ(buffer, c.shown) << c.date;
    EXPECT_EQ(buffer[11], 'x');  // never past the display form and its terminator
  }
}

TEST_F(ClockTextTest, CopyTextCopiesAtMostTheMaximumAndAlwaysTerminates) {
  StartHost();
  struct Case { const char* source; int32_t maximum; const char* result; } cases[] = {
      {"20240229extra", 8, "20240229"}, {"abc", 8, "abc"}, {"abc", 0, ""},
      {"abc", 3, "abc"}, {"", 5, ""}, {nullptr, 5, ""}, {"abc", -4, ""},
  };
  for (const Case& c : cases) {
    char buffer[16];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(Torvel_HostCopyText(buffer, c.source, c.maximum), buffer);
    EXPECT_STREQ(buffer, c.result);
    std::size_t n = std::strlen(c.result);
    EXPECT_EQ(buffer[n + 1], 'x') << "wrote past the terminator";
  }
}

TEST_F(ClockTextTest, ConvertTextKeepsTheLengthAndTurnsMazoviaIntoWindows1250) {
  StartHost();
  char text[] = "\x92\x86" "d \xB0!";  // ł ą d, a shade block Windows-1250 lacks
  Torvel_HostConvertText(text, text, 1, 3);
  EXPECT_STREQ(text, "\xB3\xB9" "d ?!");
  char copy[8];
  Torvel_HostConvertText(copy, "same", 3, 3);
  EXPECT_STREQ(copy, "same");
  EXPECT_DEATH(Torvel_HostConvertText(copy, "x", 3, 1), "code 1");
}

// The fix looks at several bytes at a time: every byte, at every place of a text of any length,
// is blanked exactly when it is a control byte.
TEST_F(ClockTextTest, TextFixBlanksEveryControlByteWhereverItStands) {
  StartHost();
  for (std::size_t length = 1; length <= 11; ++length)
    for (std::size_t at = 0; at < length; ++at)
      for (int b = 1; b < 256; ++b) {
        std::string text(length, 'a');
        text[at] = char(b);
        text[length - 1 - at] = char(b == 0x1F ? 0x20 : 0x1F);
        std::string expected = text;
        for (char& c : expected)
          if (static_cast<unsigned char>(c) < 0x20) c = ' ';
        Torvel_HostTextFix(text.data());
        ASSERT_EQ(text, expected) << length << " " << at << " " << b;
      }
}

// The fix reads a text in the blocks of sixteen its bytes fall into: from every place in a block,
// and at the first and the last bytes of the memory that may be read (the test stops if a byte
// past the page is read), every control byte and only those become blanks, and nothing past the
// terminator changes.
TEST_F(ClockTextTest, TextFixBlanksFromEveryPlaceInABlockAndAtThePagesEdges) {
  StartHost();
  testing::GuardedPage page;
  alignas(16) char area[80];
  for (std::size_t length = 0; length <= 40; ++length)
    for (std::size_t control = 0; control <= length; ++control) {  // control == length: none
      std::string text(length, ' ');
      for (std::size_t i = 0; i < length; ++i) text[i] = char('a' + (i * 3 + length) % 26);
      if (control < length) text[control] = '\t';
      std::string expected = text;
      if (control < length) expected[control] = ' ';
      SCOPED_TRACE(::testing::Message() << length << " " << control);
      for (std::size_t offset = 0; offset < 16; ++offset) {
        std::memset(area, '\n', sizeof area);
        std::memcpy(area + offset, text.c_str(), length + 1);
        Torvel_HostTextFix(area + offset);
        ASSERT_EQ(std::string(area + offset), expected) << offset;
        ASSERT_EQ(area[offset + length + 1], '\n') << offset;
      }
      for (bool atEnd : {false, true}) {
        char* at = atEnd ? page.AtEnd(text) : page.AtStart(text);
        Torvel_HostTextFix(at);
        ASSERT_EQ(std::string(at), expected);
      }
    }
}

// Trimming measures a text in blocks of sixteen: from every place in a block, and at the first
// and the last bytes of the memory that may be read (the test stops if a byte past the page is
// read), the blanks at both ends and only those go.
TEST_F(ClockTextTest, TrimFromEveryPlaceInABlockAndAtThePagesEdges) {
  StartHost();
  testing::GuardedPage page;
  alignas(16) char area[80];
  struct Case { std::string text, trimmed; } cases[] = {
      {"", ""},
      {" ", ""},
      {"a", "a"},
      {" a ", "a"},
      {std::string(17, ' ') + "ul. Dluga 5", "ul. Dluga 5"},
      {"Warszawa" + std::string(20, ' '), "Warszawa"},
      {std::string(40, ' '), ""},
      {" 00-950  Warszawa ", "00-950  Warszawa"},
  };
  for (const Case& c : cases)
    for (std::size_t offset = 0; offset <= 16; ++offset) {
      char* at = offset < 16 ? area + offset : page.AtEnd(c.text);
      if (offset < 16) std::memcpy(at, c.text.c_str(), c.text.size() + 1);
      Torvel_HostTrimText(at);
      ASSERT_EQ(std::string(at), c.trimmed) << '"' << c.text << "\" " << offset;
      at = page.AtStart(c.text);
      Torvel_HostTrimText(at);
      ASSERT_EQ(std::string(at), c.trimmed) << '"' << c.text << '"';
    }
}

// A host date is read from its eight bytes each time: the same date at another place gives the
// same day, the same place with other bytes gives their day, or none; short texts and dates at
// the last bytes of the memory that may be read are read no further (the test stops if a byte
// past the page is read).
TEST_F(ClockTextTest, DatesAreReadFromTheirBytesWhereverAndWhenever) {
  StartHost();
  char buffer[16];
  struct Step { const char* bytes; int32_t daysAfterNewYear; } steps[] = {
      {"20240229", 59}, {"20240230", -1}, {"20240301", 60}, {"2024030", -1},
      {"20240301", 60}, {"20240229", 59}, {"2024022\xB9", -1}, {"20241231", 365},
  };
  for (const Step& step : steps) {
    std::strcpy(buffer, step.bytes);
    const int32_t diff = Torvel_HostDateDiff(buffer, "20240101");
    char shown[16];
    Torvel_HostFormatDate(shown, buffer);
    if (step.daysAfterNewYear >= 0) {
      EXPECT_EQ(diff, step.daysAfterNewYear) << step.bytes;
      EXPECT_EQ(std::string(shown).size(), 10u) << step.bytes;
    } else {
      EXPECT_LT(diff, -700000) << step.bytes;  // no date: before every date
      EXPECT_STREQ(shown, "") << step.bytes;
    }
  }
  // Many dates one after another and back again: each with its own day, however they follow.
  for (int pass = 0; pass < 2; ++pass)
    for (int32_t n = 0; n < 400; ++n) {
      const int32_t day = pass == 0 ? n : 399 - n;
      char date[16];
      Torvel_HostDateAddDays(date, "20240101", day);
      ASSERT_EQ(Torvel_HostDateDiff(date, "20240101"), day) << date;
    }
  testing::GuardedPage page;
  for (const char* text : {"", "2", "2024", "2024022", "20240229"}) {
    for (bool atEnd : {false, true}) {
      char* at = atEnd ? page.AtEnd(text) : page.AtStart(text);
      char shown[16];
      Torvel_HostFormatDate(shown, at);
      EXPECT_STREQ(shown, std::strlen(text) == 8 ? "29.02.2024" : "") << text;
    }
  }
}

TEST_F(ClockTextTest, TextFixBlanksControlBytesAndTrimRemovesOuterBlanks) {
  StartHost();
  char fix[] = "a\tb\r\nc\x01\x1F" "d\x7F\x92";
  Torvel_HostTextFix(fix);
  EXPECT_STREQ(fix, "a b  c  d\x7F\x92");
  struct Case { const char *text, *trimmed; } cases[] = {
      {"  ab c  ", "ab c"}, {"abc", "abc"}, {"    ", ""}, {"", ""}, {"\tx ", "\tx"}};
  for (const Case& c : cases) {
    char buffer[16];
    std::strcpy(buffer, c.text);
    Torvel_HostTrimText(buffer);
    EXPECT_STREQ(buffer, c.trimmed) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace zolt

// The host clock, host dates and the text services.
//
// A host date is "YYYYMMDD". Its display form is "DD.MM.YYYY". A text that is not a valid host
// date (an empty field, say) counts as day 0, before every valid date, and has an empty display
// form: the services never read past the 8 characters or write past 10.
#include <array>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "contract/code_pages.h"
#include "host/screen/codepage.h"
#include "host/screen/line_conversion.h"
#include "host/screen/text_blocks.h"
#include "host/screen/typed_date.h"
#include "host/platform/host_os.h"
#include "host/torvel/services.h"
#include "host/torvel/state.h"

using namespace zolt;

namespace {

struct Clock {
  bool fixedToday = false;
  int year = 0, month = 0, day = 0;
  bool fixedNow = false;
  int hour = 0, minute = 0, second = 0;
} g_clock;

// Days from 1970-01-01 of a civil date of the years 1 to 9999 (H. Hinnant's algorithm). In
// 32-bit arithmetic, which holds every such day: a 64-bit division costs a call on this target,
// and the host counts the days of every document's dates.
int32_t DaysFromCivil(int y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int>(doe) - 719468;
}

void CivilFromDays(int64_t z, int* y, int* m, int* d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  *d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  *m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *y = static_cast<int>(yy + (*m <= 2));
}

// The plug-in's default period ends yesterday and starts this many days before today.
constexpr int64_t kDefaultPeriodDays = 7;

// Day number of a text that is not a valid host date: before every valid date.
constexpr int32_t kInvalidDay = -1000000;

// Four bytes as they stand in memory, the first the lowest.
using Word = uint32_t __attribute__((may_alias, aligned(1)));

// Whether each of a word's four bytes is a digit '0' to '9': its high half is 3, and adding 6 to
// it leaves the high half 3. (A byte whose sum carries into the next is no digit itself, so a
// word the carry changes is no word of digits anyway.)
bool FourDigits(uint32_t word) {
  return ((word & 0xF0F0F0F0u) | (((word + 0x06060606u) & 0xF0F0F0F0u) >> 4)) == 0x33333333u;
}

// The numbers of a word of four digits' two pairs: the first pair's in the low half, the
// second's in the high half.
uint32_t DigitPairs(uint32_t word) {
  word -= 0x30303030u;
  return (word * 10 + (word >> 8)) & 0x00FF00FFu;
}

// A text's first eight bytes as two words, for a host date. Read as two words where the eight
// bytes lie within one page of memory: a text shorter than eight is then read past its
// terminator, within that page, and its words hold a byte that is no digit. Near a page's end the
// bytes are looked at one by one first, up to the first that is no digit: false when one is not.
// The address checker does not follow the words' reads.
__attribute__((no_sanitize_address)) bool ReadEightBytes(const char* text, uint32_t* yyyy,
                                                         uint32_t* mmdd) {
  if (!torvel::text_blocks::WithinOnePage(text, 8)) {
    for (int i = 0; i < 8; ++i)
      if (static_cast<unsigned char>(text[i] - '0') > 9) return false;
  }
  *yyyy = *reinterpret_cast<const Word*>(text);
  *mmdd = *reinterpret_cast<const Word*>(text + 4);
  return true;
}

// The day number of eight digits; kNoDate when they name no calendar day.
constexpr int32_t kNoDate = INT32_MIN;
int32_t DayOfEightDigits(uint32_t yyyy, uint32_t mmdd) {
  const uint32_t centuries = DigitPairs(yyyy), monthDay = DigitPairs(mmdd);
  const int y = static_cast<int>((centuries & 0xFF) * 100 + (centuries >> 16));
  const int m = static_cast<int>(monthDay & 0xFF), d = static_cast<int>(monthDay >> 16);
  if (!torvel::ValidCalendarDate(y, m, d)) return kNoDate;
  return DaysFromCivil(y, unsigned(m), unsigned(d));
}

// The host reads the dates of every document, each more than once (its issue date against both
// ends of the period, and the ends for every document): the day numbers of the eight digits read
// lately are kept by their bytes, a few places chosen by the bytes. Only texts of eight digits
// are kept, so that a text is found here only when its eight bytes are those digits. The day of
// eight digits never changes: whatever stands here is right.
struct ReadDate {
  uint32_t yyyy, mmdd;
  int32_t day;  // kNoDate: the digits name no day
};
constexpr std::size_t kReadDates = 16;
constexpr uint32_t kZeros = 0x30303030u;  // "0000": each place starts with "00000000", no day
std::array<ReadDate, kReadDates> g_readDates = [] {
  std::array<ReadDate, kReadDates> places{};
  places.fill(ReadDate{kZeros, kZeros, kNoDate});
  return places;
}();

ReadDate& PlaceOf(uint32_t yyyy, uint32_t mmdd) {
  return g_readDates[((mmdd ^ (yyyy << 1)) * 0x9E3779B1u) >> 28];
}

// A host date's day number; false when the text is not a valid host date.
bool HostDateDays(const char* date, int32_t* days) {
  uint32_t yyyy, mmdd;
  if (!date || !ReadEightBytes(date, &yyyy, &mmdd)) return false;
  ReadDate& place = PlaceOf(yyyy, mmdd);
  int32_t day;
  if (place.yyyy == yyyy && place.mmdd == mmdd) {
    day = place.day;
  } else {
    if (!FourDigits(yyyy) || !FourDigits(mmdd)) return false;
    day = DayOfEightDigits(yyyy, mmdd);
    place = ReadDate{yyyy, mmdd, day};
  }
  if (day == kNoDate) return false;
  *days = day;
  return true;
}

// Writes a date's or time's three fields as 8 characters and a terminator; the fields are
// always in range here, the wider scratch only keeps the compiler's length check quiet.
void WriteEight(char* out, const char* format, int a, int b, int c) {
  char scratch[40];
  std::snprintf(scratch, sizeof scratch, format, a, b, c);
  std::memcpy(out, scratch, 8);
  out[8] = 0;
}

// A day outside the four-digit years has no host date: it is written as the empty text, which
// counts as invalid, rather than as eight digits cut from a longer number.
void WriteHostDate(char* out, int64_t days) {
  int y, m, d;
  CivilFromDays(days, &y, &m, &d);
  if (y < 1 || y > 9999) {
    out[0] = 0;
    return;
  }
  WriteEight(out, "%04d%02d%02d", y, m, d);
}

// The system clock's local time.
std::tm LocalNow() {
  std::time_t t = std::time(nullptr);
  return torvel::os::LocalTime(t);
}

void Today(int* y, int* m, int* d) {
  if (g_clock.fixedToday) {
    *y = g_clock.year, *m = g_clock.month, *d = g_clock.day;
    return;
  }
  const std::tm local = LocalNow();
  *y = local.tm_year + 1900, *m = local.tm_mon + 1, *d = local.tm_mday;
}

}  // namespace

namespace torvel {

bool ConfigureClock(const TorvelSetup& setup, std::string* error) {
  g_clock = Clock{};
  if (setup.today) {
    std::string host;
    if (!TypedDateToHostDate(setup.today, &host)) {
      *error = std::string("--today: '") + setup.today +
               "' is not a date YYYY-MM-DD from 0001-01-01 to 9999-12-31";
      return false;
    }
    // The plug-in's default period is the seven days before today: each of them must be a day
    // the host can show, or the period's first day would be no date at all.
    int32_t day = 0;
    HostDateDays(host.c_str(), &day);
    if (day - kDefaultPeriodDays < DaysFromCivil(1, 1, 1)) {
      *error = std::string("--today: '") + setup.today + "' leaves no room for the " +
               std::to_string(kDefaultPeriodDays) +
               " days before it, which the host shows from 0001-01-01: give 0001-01-08 or later";
      return false;
    }
    g_clock.fixedToday = true;
    g_clock.year = DigitsValue(host.c_str(), 4);
    g_clock.month = DigitsValue(host.c_str() + 4, 2);
    g_clock.day = DigitsValue(host.c_str() + 6, 2);
  }
  if (setup.now) {
    const char* t = setup.now;
    bool ok = std::strlen(t) == 8 && DigitsAt(t, 2) && t[2] == ':' && DigitsAt(t + 3, 2) &&
              t[5] == ':' && DigitsAt(t + 6, 2) && DigitsValue(t, 2) < 24 &&
              DigitsValue(t + 3, 2) < 60 && DigitsValue(t + 6, 2) < 60;
    if (!ok) {
      *error = std::string("--now: '") + t + "' is not a time HH:MM:SS";
      return false;
    }
    g_clock.fixedNow = true;
    g_clock.hour = DigitsValue(t, 2);
    g_clock.minute = DigitsValue(t + 3, 2);
    g_clock.second = DigitsValue(t + 6, 2);
  }
  return true;
}

}  // namespace torvel

// ---- Clock -----------------------------------------------------------------------------------

extern "C" void ZOLT_CDECL Torvel_HostTodayDate(char* buffer) {
  int y, m, d;
  Today(&y, &m, &d);
  WriteEight(buffer, "%04d%02d%02d", y, m, d);
}

extern "C" void ZOLT_CDECL Torvel_HostNowTime(char* buffer, int32_t) {
  int h = g_clock.hour, mi = g_clock.minute, s = g_clock.second;
  if (!g_clock.fixedNow) {
    const std::tm local = LocalNow();
    h = local.tm_hour, mi = local.tm_min, s = local.tm_sec;
  }
  WriteEight(buffer, "%02d:%02d:%02d", h, mi, s);
}

// ---- Host dates ------------------------------------------------------------------------------

extern "C" void ZOLT_CDECL Torvel_HostDateAddDays(char* destination, const char* date, int32_t days) {
  int32_t day = 0;
  if (!HostDateDays(date, &day)) {
    destination[0] = 0;
    return;
  }
  WriteHostDate(destination, int64_t{day} + days);
}

extern "C" int32_t ZOLT_CDECL Torvel_HostDateDiff(const char* a, const char* b) {
  int32_t da = 0, db = 0;
  if (!HostDateDays(a, &da)) da = kInvalidDay;
  if (!HostDateDays(b, &db)) db = kInvalidDay;
  return da - db;
}

extern "C" void ZOLT_CDECL Torvel_HostFormatDate(char* destination, const char* date) {
  int32_t day = 0;
  if (!HostDateDays(date, &day)) {
    destination[0] = 0;
    return;
  }
  // "DD.MM.YYYY" of the eight digits "YYYYMMDD", placed byte by byte: the host formats the date of
  // every exported document.
  const char shown[11] = {date[6], date[7], '.', date[4], date[5], '.',
                          date[0], date[1], date[2], date[3], 0};
  std::memcpy(destination, shown, sizeof shown);
}

// ---- Texts -----------------------------------------------------------------------------------

extern "C" char* ZOLT_CDECL Torvel_HostCopyText(char* destination, const char* source, int32_t maximum) {
  int32_t i = 0;
  if (source)
    for (; i < maximum && source[i] != 0; ++i) destination[i] = source[i];
  destination[i < 0 ? 0 : i] = 0;
  return destination;
}

namespace {

// HostConvertText's conversions other than Mazovia to Windows-1250: one code to itself, a copy.
[[gnu::noinline]] void ConvertOtherCode(char* destination, const char* source, int32_t fromCode,
                                        int32_t toCode) {
  if (fromCode == toCode) {
    if (destination != source) std::memmove(destination, source, std::strlen(source) + 1);
    return;
  }
  torvel::ServiceFault(zolt::kOrdinal_HostConvertText,
      "only conversions from code 1 (Mazovia) to code 3 (Windows-1250) are provided");
}

}  // namespace

// Every line the plug-in writes comes through here from Mazovia to Windows-1250: that conversion
// is done here (host/screen/line_conversion.h), everything else is out of its way.
extern "C" TORVEL_READS_BLOCKS void ZOLT_CDECL Torvel_HostConvertText(char* destination,
                                                                      const char* source,
                                                                      int32_t fromCode,
                                                                      int32_t toCode) {
  if (fromCode == zolt::kCodePageMazovia && toCode == zolt::kCodePageWindows1250) [[likely]]
    return torvel::codepage::ConvertLineToCp1250(destination, source);
  ConvertOtherCode(destination, source, fromCode, toCode);
}

// Control bytes of a customer text (line breaks, tabs) would break a line of an export file:
// each becomes a blank. The length never changes. The text is looked at once, sixteen bytes at a
// time (host/screen/text_blocks.h), for its terminator and its bytes below 0x20 together.
extern "C" TORVEL_READS_BLOCKS void ZOLT_CDECL Torvel_HostTextFix(char* text) {
  namespace tb = torvel::text_blocks;
  char* block = text - (text - tb::BlockOf(text));
  const unsigned first = tb::FirstBlockBits(text, block);
  __m128i bytes = tb::ReadBlock(block);
  unsigned ends = tb::BytesEqual(bytes, 0) & first;
  unsigned fix = tb::BytesBelowBlank(bytes) & first;  // the terminator among them
  auto blank = [](char* at, unsigned bits) {
    for (; bits != 0; bits &= bits - 1) at[__builtin_ctz(bits)] = ' ';
  };
  while (!ends) {
    blank(block, fix);
    block += tb::kBlock;
    bytes = tb::ReadBlock(block);
    ends = tb::BytesEqual(bytes, 0);
    fix = tb::BytesBelowBlank(bytes);
  }
  blank(block, fix & tb::BelowFirst(ends));
}

// The plug-in trims three address parts of every document; the text is measured in blocks of
// sixteen (host/screen/text_blocks.h).
extern "C" TORVEL_READS_BLOCKS void ZOLT_CDECL Torvel_HostTrimText(char* text) {
  std::size_t n = torvel::text_blocks::Length(text);
  std::size_t start = 0;
  while (start < n && text[start] == ' ') ++start;
  while (n > start && text[n - 1] == ' ') --n;
  if (start > 0) std::memmove(text, text + start, n - start);  // most texts have no leading blank
  text[n - start] = 0;
}

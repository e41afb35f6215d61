// A date as a person types it, "YYYY-MM-DD": the answers given to the dialog's date inputs
// (--from, --to), --today, and the dates of a data set, which are written the same way; and what
// is typed into the dialog's date inputs themselves. The
// host's own form of a date is "YYYYMMDD" (host/torvel/dates_and_texts.cpp).
#pragma once

#include <string>

namespace torvel {

// Whether the n characters at s are all decimal digits, and the number they write. Inline, as
// the host reads the dates of every document with them. A digit is one of '0' to '9' in every
// locale; the check stops at the first byte that is none, so it never reads past a terminator.
inline bool DigitsAt(const char* s, int n) {
  for (int i = 0; i < n; ++i)
    if (static_cast<unsigned char>(s[i] - '0') > 9) return false;
  return true;
}

inline int DigitsValue(const char* s, int n) {
  int v = 0;
  for (int i = 0; i < n; ++i) v = v * 10 + (s[i] - '0');
  return v;
}

// Both in one pass: whether the n characters at s are all digits, and then their number in
// *value (for the services that read a date of every document).
inline bool ReadDigits(const char* s, int n, int* value) {
  int v = 0;
  for (int i = 0; i < n; ++i) {
    const unsigned digit = static_cast<unsigned char>(s[i] - '0');
    if (digit > 9) return false;
    v = v * 10 + static_cast<int>(digit);
  }
  *value = v;
  return true;
}

// Whether year, month and day name a day of the calendar, in the years 1 to 9999.
inline bool ValidCalendarDate(int year, int month, int day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  static constexpr unsigned char kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= kDays[month - 1] + (month == 2 && leap);
}

// "YYYY-MM-DD" -> host date "YYYYMMDD"; false when it is not a valid date.
bool TypedDateToHostDate(const char* typed, std::string* hostDate);

// What a person types into a host date field: the host date itself, "YYYYMMDD", or its display
// form, "DD.MM.YYYY". The host date, or false with why (one line, at most 78 cells).
bool DateFieldToHostDate(const std::string& typed, std::string* hostDate, std::string* why);

// Whether a typed character can be part of a date field's text (a digit, or a display form's dot).
bool DateFieldCharacter(char c);

}  // namespace torvel

// A date as a person types it (see typed_date.h).
#include "host/screen/typed_date.h"

#include <cstdio>
#include <cstring>

namespace torvel {

// Turns dates as people type them into the host's eight digits. Both converters test the shape
// first and the calendar second, and write *hostDate only once both hold, so a refused text leaves
// the caller's string as it was. DateFieldCharacter is the looser test of single characters: it
// lets "99.99" through, which DateFieldToHostDate then refuses.
bool TypedDateToHostDate(const char* typed, std::string* hostDate) {
  if (!typed || std::strlen(typed) != 10 || !DigitsAt(typed, 4) || typed[4] != '-' ||
      !DigitsAt(typed + 5, 2) || typed[7] != '-' || !DigitsAt(typed + 8, 2))
    return false;
  int y = DigitsValue(typed, 4), m = DigitsValue(typed + 5, 2), d = DigitsValue(typed + 8, 2);
  if (!ValidCalendarDate(y, m, d)) return false;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
  *hostDate = buf;
  return true;
}

bool DateFieldCharacter(char c) { return (c >= '0' && c <= '9') || c == '.'; }

bool DateFieldToHostDate(const std::string& typed, std::string* hostDate, std::string* why) {
  const char* t = typed.c_str();
  int y = 0, m = 0, d = 0;
  // The length picks the form, so no check reads past the text: "20240305" and "05.03.2024" both
  // end as 20240305.
  if (typed.size() == 8 && DigitsAt(t, 8)) {
    y = DigitsValue(t, 4), m = DigitsValue(t + 4, 2), d = DigitsValue(t + 6, 2);
  } else if (typed.size() == 10 && DigitsAt(t, 2) && t[2] == '.' && DigitsAt(t + 3, 2) &&
             t[5] == '.' && DigitsAt(t + 6, 4)) {
    d = DigitsValue(t, 2), m = DigitsValue(t + 3, 2), y = DigitsValue(t + 6, 4);
  } else {
    *why = "'" + typed + "' is not a date: type it as YYYYMMDD or DD.MM.YYYY";
    return false;
  }
  // Digits in the right places are not enough: 30.02.2024 gets this far and is refused here.
  if (!ValidCalendarDate(y, m, d)) {
    *why = "'" + typed + "' is no day of the calendar from 01.01.0001 to 31.12.9999";
    return false;
  }
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
  *hostDate = buf;
  return true;
}

}  // namespace torvel

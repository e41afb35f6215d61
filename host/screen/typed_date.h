// A date as a person types it, "YYYY-MM-DD": the answers given to the dialog's date inputs
// (--from, --to), --today, and the dates of a data set, which are written the same way; and what
// is typed into the dialog's date inputs themselves. The
// host's own form of a date is "YYYYMMDD" (host/torvel/dates_and_texts.cpp).
#pragma once

#include <string>

namespace torvel {

// Whether the n characters at s are all decimal digits, and the number they write.
bool DigitsAt(const char* s, int n);
int DigitsValue(const char* s, int n);

// Whether year, month and day name a day of the calendar, in the years 1 to 9999.
bool ValidCalendarDate(int year, int month, int day);

// "YYYY-MM-DD" -> host date "YYYYMMDD"; false when it is not a valid date.
bool TypedDateToHostDate(const char* typed, std::string* hostDate);

// What a person types into a host date field: the host date itself, "YYYYMMDD", or its display
// form, "DD.MM.YYYY". The host date, or false with why (one line, at most 78 cells).
bool DateFieldToHostDate(const std::string& typed, std::string* hostDate, std::string* why);

// Whether a typed character can be part of a date field's text (a digit, or a display form's dot).
bool DateFieldCharacter(char c);

}  // namespace torvel

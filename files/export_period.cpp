// The export period's two checks: ends that are dates, and a first day after the last.
#include "files/export_period.h"

#include <cstring>

#include "contract/host_calls.h"
#include "contract/mazovia.h"
#include "files/checked_format.h"

namespace zolt {

namespace {

constexpr auto kStartNotADate = mazovia::Encode(
    "Początek okresu eksportu nie jest datą!\n"
    "Eksport nie został wykonany: popraw okres i powtórz eksport.");
constexpr auto kEndNotADate = mazovia::Encode(
    "Koniec okresu eksportu nie jest datą!\n"
    "Eksport nie został wykonany: popraw okres i powtórz eksport.");
constexpr auto kNeitherIsADate = mazovia::Encode(
    "Początek i koniec okresu eksportu nie są datami!\n"
    "Eksport nie został wykonany: popraw okres i powtórz eksport.");
constexpr auto kBackwardsPeriod = mazovia::Encode(
    "\n\nOkres od %s do %s zaczyna się po swoim końcu:\n"
    "eksport nie zawiera żadnego dokumentu.");

constexpr std::size_t kDateWorkSize = 256;  // room for whatever the host writes

// The host's display form of one end of the period; empty when the host cannot show it.
struct ShownDate {
  char text[kDateWorkSize] = {};

  explicit ShownDate(const char (&field)[9]) {
    // The field's own eight characters, terminated, whatever the dialog left after them.
    char date[9];
    HostCopyText(date, field, 8);
    HostFormatDate(text, date);
    text[kDateWorkSize - 1] = 0;
  }
  bool IsDate() const { return text[0] != 0; }
};

}  // namespace

const char* PeriodRefusal(const ExportOptions& options) {
  const bool startIsDate = ShownDate(options.DateFrom).IsDate();
  const bool endIsDate = ShownDate(options.DateTo).IsDate();
  if (startIsDate && endIsDate) return nullptr;
  if (startIsDate) return kEndNotADate.c_str();
  if (endIsDate) return kStartNotADate.c_str();
  return kNeitherIsADate.c_str();
}

void AppendBackwardsPeriodNote(char* text, std::size_t size, const ExportOptions& options) {
  char from[9], to[9];
  HostCopyText(from, options.DateFrom, 8);
  HostCopyText(to, options.DateTo, 8);
  if (HostDateDiff(from, to) <= 0) return;
  const ShownDate shownFrom(options.DateFrom), shownTo(options.DateTo);
  const std::size_t used = std::strlen(text);
  if (used + 1 >= size) return;
  FormatChecked<kBackwardsPeriod>(text + used, size - used, static_cast<const char*>(shownFrom.text),
                                  static_cast<const char*>(shownTo.text));
}

}  // namespace zolt

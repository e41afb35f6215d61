// Everything a run tells the user goes through LogMessage: a notice box in interactive runs, and
// in every run one stamped line appended to the export log.
#include <cstdio>
#include <cstring>

#include "contract/code_pages.h"
#include "contract/host_calls.h"
#include "contract/mazovia.h"
#include "contract/service_arguments.h"
#include "export/export_object.h"

namespace zolt {

namespace {

constexpr auto kNoticeTitle = mazovia::Encode("Uwaga");
constexpr const char* kLogFileName = "ExportZOLT.log";
constexpr const char* kInteractiveSuffix = " (z menu)";
constexpr std::size_t kLogLineSize = 4096;
constexpr std::size_t kStampSize = 256;

constexpr auto kExportIncomplete = mazovia::Encode(
    "Zabrakło pamięci programu: eksport jest niekompletny!\n"
    "Nie wszystkie pozycje zostały zapisane tak, jak powinny. Powtórz eksport.");

}  // namespace

void CExportZOLT::LogMessage(const char* message) {
  const bool interactive = Interactive == 1;
  if (interactive) HostMessageBox(kNoticeTitle.c_str(), message, kMessageBoxOk);

  // Taken only now, so an interactive line tells when the notice was done with.
  char time[kStampSize] = {};
  HostNowTime(time, 0);
  char date[kStampSize] = {};
  HostTodayDate(date);
  time[kStampSize - 1] = 0;
  date[kStampSize - 1] = 0;

  // "%s-%s %s%s": date, time, message, suffix. A message too long for the line is cut so that
  // the stamp and the suffix still stand and the buffer is never overrun.
  const char* suffix = interactive ? kInteractiveSuffix : "";
  const std::size_t fixed = std::strlen(date) + 1 + std::strlen(time) + 1 + std::strlen(suffix);
  const std::size_t room = fixed < kLogLineSize - 1 ? kLogLineSize - 1 - fixed : 0;
  char line[kLogLineSize];
  std::snprintf(line, sizeof line, "%s-%s %.*s%s", date, time, static_cast<int>(room), message,
                suffix);

  HostConvertText(line, line, kCodePageMazovia, kCodePageWindows1250);
  HostAppendLog(kLogFileName, line);
}

}  // namespace zolt

namespace zolt {

// One message, so that the log holds the summary and the notice together or neither: a summary
// whose notice failed to reach the log would present files that are not what they should be as
// the whole export. The notice comes after the summary, so nobody reads the summary as the last
// word.
void CExportZOLT::LogRunEnd(const char* message) {
  if (!RowsDropped) return LogMessage(message);
  char whole[kLogLineSize];
  std::snprintf(whole, sizeof whole, "%s\n\n%s", message, kExportIncomplete.c_str());
  LogMessage(whole);
}

}  // namespace zolt

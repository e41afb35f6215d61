// Progress where a person waits: while a run scans the host's tables, the records the plug-in has
// fetched so far, on one line of standard error that is rewritten in place. Shown only when
// standard error is a terminal and zolt-host is not --quiet.
#pragma once

#include <cstdint>

namespace torvel {

// quiet: zolt-host's --quiet.
void ConfigureProgress(bool quiet);
// Whether progress lines are shown at all: standard error is a terminal and zolt-host is not
// --quiet (also the data set load's, host/screen/load_progress.h).
bool ProgressShown();
// The count of fetched records and whether the line is shown, which CountFetchedRecord reads.
namespace progress_count {
extern int64_t fetched;
extern bool shown;
void CountShownRecord();  // counts one and redraws the line when it is due
}  // namespace progress_count

// One record fetched through a scan (HostQueryNext). Inline: a scan counts every record, and
// only a shown progress line has more to do than count.
inline void CountFetchedRecord() {
  if (progress_count::shown) progress_count::CountShownRecord();
  else ++progress_count::fetched;
}

// Ends the progress line with its final count, before anything else is written.
void EndProgressLine();

}  // namespace torvel

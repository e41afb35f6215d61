// Progress where a person waits: while a run scans the host's tables, the records the plug-in has
// fetched so far, on one line of standard error that is rewritten in place. Shown only when
// standard error is a terminal and zolt-host is not --quiet.
#pragma once

namespace torvel {

// quiet: zolt-host's --quiet.
void ConfigureProgress(bool quiet);
// Whether progress lines are shown at all: standard error is a terminal and zolt-host is not
// --quiet (also the data set load's, host/screen/load_progress.h).
bool ProgressShown();
// One record fetched through a scan (HostQueryNext).
void CountFetchedRecord();
// Ends the progress line with its final count, before anything else is written.
void EndProgressLine();

}  // namespace torvel

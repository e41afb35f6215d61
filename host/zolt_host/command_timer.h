// Times one call of the registered command handler for the benchmark (zolt-host --time-command):
// the export run alone, without loading the data set, with the memory the call itself took.
#pragma once

#include <cstdint>

#include "host/torvel/control.h"

namespace zolt_host {

struct CommandTiming {
  double wallSeconds = 0;    // steady clock around the handler call
  double cpuSeconds = 0;     // process CPU time of the call
  // Resident memory in KiB (Linux; 0 elsewhere). The high-water mark is reset just before the
  // call, so peakKb is the largest resident size during it; when the system refuses the reset,
  // peakKb is the process's peak so far and peakIsOfCall is false.
  int64_t rssBeforeKb = 0;
  int64_t peakKb = 0;
  int64_t rssAfterKb = 0;
  bool peakIsOfCall = false;
};

// Calls the handler once and fills *timing; returns the handler's result.
int32_t RunCommandTimed(TorvelCommandHandler handler, CommandTiming* timing);

// One line on standard error, for scripts:
//   zolt-host: command-time run=1 wall_s=0.123456 cpu_s=0.120000 rss_before_kb=... peak_kb=...
//   rss_after_kb=... peak_of_call=1
void PrintCommandTiming(int run, const CommandTiming& timing);

}  // namespace zolt_host

// Timing of one command handler call (see command_timer.h).
#include "host/zolt_host/command_timer.h"

#include "host/platform/process_memory.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace zolt_host {

// Measures one handler call by reading resident memory and two clocks on both sides of it, and
// prints the result as one line; the memory reads stay outside the clocks, so their cost is not
// counted.
int32_t RunCommandTimed(TorvelCommandHandler handler, CommandTiming* timing) {
  *timing = CommandTiming{};
  timing->rssBeforeKb = StatusKb("VmRSS");
  // Must come before the call, since VmHWM read afterwards covers everything since the last reset.
  timing->peakIsOfCall = ResetPeak();
  const std::clock_t cpuStart = std::clock();
  const auto start = std::chrono::steady_clock::now();
  const int32_t result = handler();
  const auto end = std::chrono::steady_clock::now();
  const std::clock_t cpuEnd = std::clock();
  timing->wallSeconds = std::chrono::duration<double>(end - start).count();
  timing->cpuSeconds = double(cpuEnd - cpuStart) / CLOCKS_PER_SEC;
  timing->peakKb = StatusKb("VmHWM");
  timing->rssAfterKb = StatusKb("VmRSS");
  return result;
}

void PrintCommandTiming(int run, const CommandTiming& timing) {
  // Keeps the order when both streams share a terminal: the command's buffered output comes out
  // before this line.
  std::fflush(stdout);
  std::fprintf(stderr,
               "zolt-host: command-time run=%d wall_s=%.6f cpu_s=%.6f rss_before_kb=%lld "
               "peak_kb=%lld rss_after_kb=%lld peak_of_call=%d\n",
               run, timing.wallSeconds, timing.cpuSeconds, (long long)timing.rssBeforeKb,
               (long long)timing.peakKb, (long long)timing.rssAfterKb,
               timing.peakIsOfCall ? 1 : 0);
}

}  // namespace zolt_host

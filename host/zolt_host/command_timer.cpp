// Timing of one command handler call (see command_timer.h).
#include "host/zolt_host/command_timer.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace zolt_host {
namespace {

#if defined(__linux__)
// One "Name:   123 kB" field of /proc/self/status, or -1.
int64_t StatusKb(const char* field) {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return -1;
  char line[256];
  int64_t value = -1;
  const size_t length = std::strlen(field);
  while (std::fgets(line, sizeof line, f)) {
    if (std::strncmp(line, field, length) == 0 && line[length] == ':') {
      long long kb = 0;
      if (std::sscanf(line + length + 1, "%lld", &kb) == 1) value = kb;
      break;
    }
  }
  std::fclose(f);
  return value;
}

// Writing 5 to clear_refs resets the peak resident size (VmHWM) to the current one.
bool ResetPeak() {
  std::FILE* f = std::fopen("/proc/self/clear_refs", "w");
  if (!f) return false;
  const bool written = std::fputs("5", f) >= 0;
  return std::fclose(f) == 0 && written;
}
#endif

}  // namespace

int32_t RunCommandTimed(TorvelCommandHandler handler, CommandTiming* timing) {
  *timing = CommandTiming{};
#if defined(__linux__)
  timing->rssBeforeKb = StatusKb("VmRSS");
  timing->peakIsOfCall = ResetPeak();
#endif
  const std::clock_t cpuStart = std::clock();
  const auto start = std::chrono::steady_clock::now();
  const int32_t result = handler();
  const auto end = std::chrono::steady_clock::now();
  const std::clock_t cpuEnd = std::clock();
  timing->wallSeconds = std::chrono::duration<double>(end - start).count();
  timing->cpuSeconds = double(cpuEnd - cpuStart) / CLOCKS_PER_SEC;
#if defined(__linux__)
  timing->peakKb = StatusKb("VmHWM");
  timing->rssAfterKb = StatusKb("VmRSS");
#endif
  return result;
}

void PrintCommandTiming(int run, const CommandTiming& timing) {
  std::fflush(stdout);
  std::fprintf(stderr,
               "zolt-host: command-time run=%d wall_s=%.6f cpu_s=%.6f rss_before_kb=%lld "
               "peak_kb=%lld rss_after_kb=%lld peak_of_call=%d\n",
               run, timing.wallSeconds, timing.cpuSeconds, (long long)timing.rssBeforeKb,
               (long long)timing.peakKb, (long long)timing.rssAfterKb,
               timing.peakIsOfCall ? 1 : 0);
}

}  // namespace zolt_host

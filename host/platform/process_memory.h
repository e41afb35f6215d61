// The process's own resident memory, for the benchmark's figures (zolt-host --time-command,
// bench/load_dataset). Linux tells it through /proc; elsewhere the figures are 0 and the peak
// cannot be reset.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace zolt_host {

#if defined(__linux__)
// One "Name:   123 kB" field of /proc/self/status, or -1.
inline int64_t StatusKb(const char* field) {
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
inline bool ResetPeak() {
  std::FILE* f = std::fopen("/proc/self/clear_refs", "w");
  if (!f) return false;
  const bool written = std::fputs("5", f) >= 0;
  return std::fclose(f) == 0 && written;
}
#else
inline int64_t StatusKb(const char*) { return 0; }
inline bool ResetPeak() { return false; }
#endif

}  // namespace zolt_host

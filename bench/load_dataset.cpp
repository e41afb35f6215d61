// load_dataset FILE: loads one data set through the reference host's loader and prints the load
// time, the loader's peak memory and the bytes of the records it kept, as one line of JSON.
//
// Peak memory is the highest resident size during the load less the resident size just before it
// (the peak is reset through /proc/self/clear_refs first); the kept bytes are what the host
// keeps: the records as stored (with their texts), the line ranges and the two lookup indexes.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/dataset/host_data.h"
#include "host/platform/process_memory.h"
#include "host/torvel/state.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: load_dataset FILE\n");
    return 2;
  }
  torvel::HostSection host;
  std::vector<int32_t> excluded;
  std::string error;
  const long long before = zolt_host::StatusKb("VmRSS");
  const bool peakOfLoad = zolt_host::ResetPeak();
  const auto start = std::chrono::steady_clock::now();
  const bool loaded = torvel::LoadDataSet(argv[1], &host, &excluded, &error);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const long long peak = zolt_host::StatusKb("VmHWM");
  if (!loaded) {
    std::fprintf(stderr, "load_dataset: %s\n", error.c_str());
    return 1;
  }
  const torvel::HostData& d = torvel::Data();
  const double kept = double(d.Bytes());
  const double peakBytes = double(peak - before) * 1024.0;
  std::printf(
      "{\"file\": \"%s\", \"seconds\": %.3f, \"lines\": %zu, \"documents\": %zu, "
      "\"kept_bytes\": %.0f, \"peak_bytes\": %.0f, \"peak_per_kept\": %.3f, \"peak_of_load\": %s}\n",
      argv[1], seconds, d.family103.lines.Size() + d.family811.lines.Size(),
      d.family103.headers.Size() + d.family811.headers.Size(), kept, peakBytes, peakBytes / kept,
      peakOfLoad ? "true" : "false");
  return 0;
}

// One libFuzzer program per target; ZOLT_FUZZ_TARGET names it (see tests/fuzz/CMakeLists.txt).
// A property that does not hold is a finding like a crash: reported, then abort.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/fuzz/fuzz_host.h"
#include "tests/fuzz/fuzz_targets.h"

namespace {

zolt::fuzz::EntryFunction g_entry = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  for (const auto& target : zolt::fuzz::kTargets)
    if (std::strcmp(target.name, ZOLT_FUZZ_TARGET) == 0) g_entry = target.run;
  if (!g_entry || !zolt::fuzz::StartFuzzHost()) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (const char* problem = g_entry(data, size)) {
    std::fprintf(stderr, "property failed (%s): %s\n", ZOLT_FUZZ_TARGET, problem);
    std::abort();
  }
  return 0;
}

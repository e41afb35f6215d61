// What the plug-in asks of the processor: the prefetch check reads CPUID's answer right.
#include <gtest/gtest.h>

#include "platform/processor.h"

namespace zolt {
namespace {

// The compiler's own run time reads the same CPUID bit its own way; and every machine these tests
// run on has the instructions (the reference host requires SSE2, which came after them).
TEST(Processor, PrefetchesExactlyWhereTheProcessorHasSse) {
  __builtin_cpu_init();
  EXPECT_EQ(platform::ProcessorPrefetches(), __builtin_cpu_supports("sse") != 0);
  EXPECT_TRUE(platform::ProcessorPrefetches());
  EXPECT_TRUE(__builtin_cpu_supports("sse2")) << "the reference host's own requirement";
}

}  // namespace
}  // namespace zolt

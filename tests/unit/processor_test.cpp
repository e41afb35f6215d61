// What the plug-in asks of the processor: the feature check reads CPUID's answer right.
#include <gtest/gtest.h>

#include "platform/processor.h"

namespace zolt {
namespace {

// The compiler's own run time reads the same CPUID bits its own way; and every machine these tests
// run on has both (the reference host requires SSE2, which came after the prefetch instructions).
TEST(Processor, FeaturesAreExactlyThoseCpuidReports) {
  __builtin_cpu_init();
  const platform::ProcessorFeatures features = platform::AskProcessor();
  EXPECT_EQ(features.prefetch, __builtin_cpu_supports("sse") != 0);
  EXPECT_EQ(features.sse2, __builtin_cpu_supports("sse2") != 0);
  EXPECT_TRUE(features.prefetch);
  EXPECT_TRUE(features.sse2) << "the reference host's own requirement";
}

}  // namespace
}  // namespace zolt

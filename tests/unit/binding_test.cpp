// Load-time binding by ordinal against the reference host.
#include <gtest/gtest.h>

#include "shell/host_calls.h"
#include "shell/module_state.h"
#include "tests/unit/harness.h"

namespace zolt {
namespace {

class BindingTest : public testing::HostTest {};

TEST_F(BindingTest, CompleteHostBindsEverySlot) {
  StartHost();
  EXPECT_EQ(MissingOrdinalCount, 0u);
  for (int slot = 0; slot < kImportSlotCount; ++slot)
    EXPECT_NE(HostImportTable[slot], nullptr) << kSlotNames[slot];
}

}  // namespace
}  // namespace zolt

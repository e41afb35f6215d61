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

#include "host/dialog_base.h"
#include "host/exports.h"
#include "shell/first_call_binders.h"

namespace zolt {
namespace {

// Before the load-time pass, a call through a slot meets the slot's binder, which binds it and
// goes on into the service with the caller's arguments (and, for a method, its object).
TEST_F(BindingTest, ACallBeforeTheBindingBindsItsSlotAndGoesOn) {
  StartHost();
  ResetBindingRecord();
  for (int slot = 0; slot < kImportSlotCount; ++slot)
    ASSERT_EQ(HostImportTable[slot], kFirstCallBinders[slot]) << kSlotNames[slot];

  char out[8];
  EXPECT_EQ(HostCopyText(out, "abcdef", 3), out);
  EXPECT_STREQ(out, "abc");
  EXPECT_EQ(HostImportTable[kSlot_HostCopyText], torvel::ServiceAddress(52161));
  EXPECT_EQ(HostDateDiff("20240301", "20240228"), 2);

  torvel::DialogObjectHeader object{};
  EXPECT_EQ(WDialogBaseConstruct(&object), &object);  // thiscall: the object travels in ECX
  EXPECT_EQ(object.hostWord, torvel::kDialogObjectMagic);
  WDialogBaseDestroy(&object);

  EXPECT_EQ(MissingOrdinalCount, 0u);
  EXPECT_EQ(HostImportTable[kSlot_HostAlloc], kFirstCallBinders[kSlot_HostAlloc]);
}

}  // namespace
}  // namespace zolt

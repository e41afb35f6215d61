// Load-time binding by ordinal against the reference host.
#include <gtest/gtest.h>

#include "contract/host_calls.h"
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

#include "host/torvel/dialog_base.h"
#include "host/torvel/export_directory.h"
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

namespace zolt {
namespace {

// A call that meets the binder of a service the host lacks goes nowhere near address 0: the slot
// stays empty (30001 refuses such a host) and the call returns a zero result, for every calling
// convention and kind of result, with the caller's stack as it was.
TEST_F(BindingTest, ABinderWhoseServiceIsMissingReturnsZeroWithoutCalling) {
  StartHost();
  for (uint16_t ordinal : {52161, 30908, 35802, 52158, 20902, 20903, 21284})
    torvel::MarkOrdinalMissing(ordinal);
  ResetBindingRecord();

  char out[8] = "keep";
  EXPECT_EQ(HostCopyText(out, "abcdef", 3), nullptr);                 // a pointer result
  EXPECT_STREQ(out, "keep");
  EXPECT_EQ(HostDateDiff("20240301", "20240228"), 0);                 // an integer result
  EXPECT_EQ(HostAlertF(1, "t", "%s %d", 2u, 3u, "x", 4), 0);          // variable arguments
  HostConvertText(out, "zz", 1, 3);                                    // no result
  EXPECT_STREQ(out, "keep");
  torvel::DialogObjectHeader object{};
  EXPECT_EQ(WDialogBaseConstruct(&object), nullptr);                  // thiscall
  EXPECT_EQ(object.hostWord, 0u);
  WDialogBaseDestroy(&object);
  EXPECT_EQ(HostAlloc(16), nullptr);

  for (int slot : {kSlot_HostCopyText, kSlot_HostDateDiff, kSlot_HostAlertF, kSlot_HostConvertText,
                   kSlot_WDialogBaseConstruct, kSlot_WDialogBaseDestroy, kSlot_HostAlloc})
    EXPECT_EQ(HostImportTable[slot], nullptr) << kSlotNames[slot];
  EXPECT_EQ(MissingOrdinalCount, 7u);
  // The services the host has still bind on their first call.
  char today[16] = {};
  HostTodayDate(today);
  EXPECT_STREQ(today, "20240301");

  torvel::RestoreAllOrdinals();
  ResetBindingRecord();
  BindAllHostServices();
}

}  // namespace
}  // namespace zolt

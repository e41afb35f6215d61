// The load-time binding against hosts that lack services, binding by name, and the module base
// name that the attach hook derives from the module path.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "contract/host_calls.h"
#include "host/torvel/export_directory.h"
#include "shell/module_state.h"
#include "tests/unit/harness.h"

namespace zolt {
namespace {

// The marks on ordinals, the import table and the record of misses outlast a test. TearDown
// therefore restores the ordinals first and then binds again, so that the next test finds a full
// table and an empty record.
class MissingServicesTest : public testing::HostTest {
 protected:
  // Binds again against a host built without the given ordinals.
  void BindWithout(const std::vector<uint16_t>& missing) {
    StartHost();
    for (uint16_t ordinal : missing) torvel::MarkOrdinalMissing(ordinal);
    // Without this the misses of an earlier binding would be added to the new count.
    ResetBindingRecord();
    BindAllHostServices();
  }
  void TearDown() override {
    torvel::RestoreAllOrdinals();
    ResetBindingRecord();
    BindAllHostServices();
  }
};

// The slots are not sorted by ordinal (40008 in slot 2 comes before 21284 in slot 36), so the
// search walks through all of them. It gives -1 for an ordinal without a slot.
int SlotOf(uint16_t ordinal) {
  for (int slot = 0; slot < kImportSlotCount; ++slot)
    if (kSlotOrdinals[slot] == ordinal) return slot;
  return -1;
}

struct MissingCase {
  const char* name;
  std::vector<uint16_t> missing;      // in any order
  std::vector<uint16_t> keptInOrder;  // MissingOrdinals as the slot order finds them
};

// The case with ten shows the limit: the count goes to 10, but only 8 ordinals are kept. Left out
// are 52015 and 52541, which have the last two slots, although 52015 is given first.
const MissingCase kMissingCases[] = {
    {"none", {}, {}},
    {"one", {51594}, {51594}},
    {"ten, given out of slot order",
     {52015, 30018, 20936, 52161, 21284, 40008, 52541, 20958, 52081, 24004},
     // slots 0, 2, 36, 48, 52, 84, 85, 88 (then 94 and 99 are counted, not kept)
     {30018, 40008, 21284, 52081, 24004, 20958, 20936, 52161}},
    {"eight exactly", {30018, 35802, 40008, 41611, 41613, 30005, 38417, 52158},
     {30018, 35802, 40008, 41611, 41613, 30005, 38417, 52158}},
};

TEST_F(MissingServicesTest, CountsEveryMissAndKeepsTheFirstEightInSlotOrder) {
  for (const MissingCase& c : kMissingCases) {
    SCOPED_TRACE(c.name);
    ::testing::internal::CaptureStderr();
    BindWithout(c.missing);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "no output without a debugger";

    EXPECT_EQ(MissingOrdinalCount, c.missing.size());
    std::vector<uint16_t> kept(MissingOrdinals, MissingOrdinals + c.keptInOrder.size());
    EXPECT_EQ(kept, c.keptInOrder);
    // A missing service leaves null in its own slot only; the binding goes on and fills the slots
    // after it.
    for (int slot = 0; slot < kImportSlotCount; ++slot) {
      bool shouldMiss = false;
      for (uint16_t o : c.missing) shouldMiss |= kSlotOrdinals[slot] == o;
      EXPECT_EQ(HostImportTable[slot] == nullptr, shouldMiss) << kSlotNames[slot];
    }
    torvel::RestoreAllOrdinals();
  }
}

TEST_F(MissingServicesTest, SlotHoldsTheHostsImplementation) {
  StartHost();
  for (int slot = 0; slot < kImportSlotCount; ++slot)
    EXPECT_EQ(HostImportTable[slot], torvel::ServiceAddress(kSlotOrdinals[slot])) << kSlotNames[slot];
}

TEST_F(MissingServicesTest, BindingReturnsWhatTheSlotNowHolds) {
  StartHost();
  const int slot = SlotOf(51594);
  EXPECT_EQ(BindHostService(51594, slot), torvel::ServiceAddress(51594));
  torvel::MarkOrdinalMissing(51594);
  EXPECT_EQ(BindHostService(51594, slot), nullptr);
  EXPECT_EQ(HostImportTable[slot], nullptr);
  EXPECT_EQ(MissingOrdinalCount, 1u);
  EXPECT_EQ(MissingOrdinals[0], 51594);
}

TEST_F(MissingServicesTest, NameLookupMissesAreNotCounted) {
  StartHost();
  // The slot is only borrowed here, and TearDown binds it again. A name goes through the same
  // integer parameter as an ordinal, as the address of its text. A failed lookup clears the slot
  // but adds nothing to the count.
  const int slot = kSlot_HostService52015;
  // The test program exports the host's control interface by name.
  EXPECT_NE(BindHostService(reinterpret_cast<uintptr_t>("TorvelGetStats"), slot), nullptr);
  EXPECT_EQ(BindHostService(reinterpret_cast<uintptr_t>("NoSuchHostService"), slot), nullptr);
  EXPECT_EQ(HostImportTable[slot], nullptr);
  EXPECT_EQ(MissingOrdinalCount, 0u);
}

struct BaseNameCase {
  const char* path;
  const char* baseName;
};

const BaseNameCase kBaseNameCases[] = {
    {"C:\\a/b\\c/d.dll", "d.dll"},
    {"C:\\Program Files\\Host\\", ""},
    {"ExportZOLT.dll", "ExportZOLT.dll"},
    {"/usr/lib/zolt/ExportZOLT.so", "ExportZOLT.so"},
    {"C:\\host\\plug/", ""},
    {"", ""},
};

// The result points into the path that was passed and is not a copy. For a path that is empty or
// ends in a separator it is the terminating zero, hence the upper bound includes path +
// strlen(path). Both kinds of slash separate.
TEST(ModuleBaseName, IsThePartAfterTheLastSeparatorInsideThePath) {
  for (const BaseNameCase& c : kBaseNameCases) {
    SCOPED_TRACE(c.path);
    const char* name = BaseNameOf(c.path);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, c.baseName);
    EXPECT_GE(name, c.path);
    EXPECT_LE(name, c.path + std::strlen(c.path));
  }
}

}  // namespace
}  // namespace zolt

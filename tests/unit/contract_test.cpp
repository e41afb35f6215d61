// The host contract: slot order, ordinals and the dialog class's virtual table mapping, and the
// reference host's Windows export list kept in step with it.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "shell/host_api.h"
#include "tests/unit/harness.h"

namespace zolt {
namespace {

TEST(HostContract, OrdinalsAreDistinctAndSlotsInOrder) {
  std::set<uint16_t> seen;
  for (int slot = 0; slot < kImportSlotCount; ++slot)
    EXPECT_TRUE(seen.insert(kSlotOrdinals[slot]).second) << "slot " << slot;
  EXPECT_EQ(kSlotOrdinals[kSlot_HostCheckModule], 30018);
  EXPECT_EQ(kSlot_HostRunDialog, 51);
  EXPECT_EQ(kSlotOrdinals[kSlot_HostDialogResources], 20936);
  EXPECT_EQ(kSlotOrdinals[kSlot_WDialogBaseDestroy], 20903);
  EXPECT_EQ(kSlotOrdinals[kSlot_WDialogBaseConstruct], 20902);
  EXPECT_EQ(kSlotOrdinals[kSlot_HostFilePrintf], 52541);
  EXPECT_EQ(kSlotOrdinals[99], 52015);
}

// Entry n of the dialog class leads through slot 86 - n; entries 2..10 are 20958..20966,
// 11 is 20957, 12..20 are 20948..20956, 21 is 20947, 22..30 are 20938..20946, 31 is 20937,
// 32..34 are 24002..24004.
TEST(HostContract, DialogVtableEntriesLeadToTheirOrdinals) {
  auto expected = [](int entry) -> int {
    if (entry <= 10) return 20958 + (entry - 2);
    if (entry == 11) return 20957;
    if (entry <= 20) return 20948 + (entry - 12);
    if (entry == 21) return 20947;
    if (entry <= 30) return 20938 + (entry - 22);
    if (entry == 31) return 20937;
    return 24002 + (entry - 32);
  };
  for (int entry = 2; entry <= 34; ++entry) {
    int slot = DialogMethodSlot(entry);
    EXPECT_EQ(slot, 86 - entry);
    EXPECT_EQ(kSlotOrdinals[slot], expected(entry)) << "vtable entry " << entry;
    EXPECT_EQ(std::string(kSlotNames[slot]), "WDialogBase" + std::to_string(entry));
  }
}

TEST(HostContract, TorvelDefExportsEveryServiceUnderItsOrdinal) {
  std::ifstream def(testing::SourcePath("host/torvel.def"));
  ASSERT_TRUE(def) << "host/torvel.def";
  std::map<std::string, int> byName;
  std::regex row(R"(^\s+Torvel_(\w+) @(\d+) NONAME)");
  std::string line;
  while (std::getline(def, line)) {
    std::smatch m;
    if (std::regex_search(line, m, row)) byName[m[1]] = std::stoi(m[2]);
  }
  for (int slot = 0; slot < kImportSlotCount; ++slot) {
    auto it = byName.find(kSlotNames[slot]);
    ASSERT_NE(it, byName.end()) << kSlotNames[slot] << " missing from torvel.def";
    EXPECT_EQ(it->second, kSlotOrdinals[slot]) << kSlotNames[slot];
  }
  EXPECT_EQ(byName["HostCallback"], kHostCallbackOrdinal);
  EXPECT_EQ(byName.size(), size_t(kImportSlotCount) + 1);
}

}  // namespace
}  // namespace zolt

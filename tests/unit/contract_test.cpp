// The host contract: slot order, ordinals and the dialog class's virtual table mapping, and the
// reference host's Windows export list kept in step with it.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "contract/host_services.h"
#include "contract/module_entry_points.h"
#include "tests/unit/harness.h"

namespace zolt {
namespace {

TEST(HostContract, OrdinalsAreDistinctAndSlotsInOrder) {
  // insert reports false for a value the set already holds, so an ordinal used by two slots fails
  // at the second one.
  std::set<uint16_t> seen;
  for (int slot = 0; slot < kImportSlotCount; ++slot)
    EXPECT_TRUE(seen.insert(kSlotOrdinals[slot]).second) << "slot " << slot;
  // Distinct ordinals alone would still pass with two slots swapped, so a few known positions are
  // pinned to their numbers.
  EXPECT_EQ(kSlotOrdinals[kSlot_HostCheckModule], 30018);
  EXPECT_EQ(kSlot_HostRunDialog, 51);
  EXPECT_EQ(kSlotOrdinals[kSlot_HostDialogResources], 20936);
  EXPECT_EQ(kSlotOrdinals[kSlot_WDialogBaseDestroy], 20903);
  EXPECT_EQ(kSlotOrdinals[kSlot_WDialogBaseConstruct], 20902);
  EXPECT_EQ(kSlotOrdinals[kSlot_HostFilePrintf], 52541);
  EXPECT_EQ(kSlotOrdinals[99], 52015);
}

// The dialog class's virtual table as the host documents it: entry, the import slot it leads
// through, and that slot's ordinal.
TEST(HostContract, DialogVtableEntriesLeadToTheirOrdinals) {
  struct Row {
    int entry, slot, ordinal;
  };
  // Entry and slot add up to 86 in every row: entry 2 leads through slot 84 and entry 34 through
  // slot 52. The ordinals follow no such single rule, so they are written out.
  const Row table[] = {
      {2, 84, 20958},  {3, 83, 20959},  {4, 82, 20960},  {5, 81, 20961},  {6, 80, 20962},
      {7, 79, 20963},  {8, 78, 20964},  {9, 77, 20965},  {10, 76, 20966}, {11, 75, 20957},
      {12, 74, 20948}, {13, 73, 20949}, {14, 72, 20950}, {15, 71, 20951}, {16, 70, 20952},
      {17, 69, 20953}, {18, 68, 20954}, {19, 67, 20955}, {20, 66, 20956}, {21, 65, 20947},
      {22, 64, 20938}, {23, 63, 20939}, {24, 62, 20940}, {25, 61, 20941}, {26, 60, 20942},
      {27, 59, 20943}, {28, 58, 20944}, {29, 57, 20945}, {30, 56, 20946}, {31, 55, 20937},
      {32, 54, 24002}, {33, 53, 24003}, {34, 52, 24004},
  };
  // The rows start at entry 2, so a table of 35 entries needs 33 of them.
  ASSERT_EQ(std::size(table), size_t(kDialogVtableEntries - 2));
  for (const Row& row : table) {
    EXPECT_EQ(DialogMethodSlot(row.entry), row.slot) << "vtable entry " << row.entry;
    EXPECT_EQ(kSlotOrdinals[row.slot], row.ordinal) << "vtable entry " << row.entry;
    // A slot's name carries its entry number, so entry 2 must lead to WDialogBase2.
    EXPECT_EQ(std::string(kSlotNames[row.slot]), "WDialogBase" + std::to_string(row.entry));
  }
}

// The plug-in's Windows export list names the four entry points under the contract's ordinals.
TEST(HostContract, ExportZoltDefExportsTheEntryPointsUnderTheirOrdinals) {
  std::ifstream def(testing::SourcePath("shell/ExportZOLT.def"));
  ASSERT_TRUE(def) << "shell/ExportZOLT.def";
  std::set<int> ordinals;
  // Lines that do not match, such as headings, are skipped below. The two captures are the number
  // in the name and the ordinal, which must be equal.
  std::regex row(R"(^\s+ZoltEntry(\d+) @(\d+) NONAME)");
  std::string line;
  while (std::getline(def, line)) {
    std::smatch m;
    if (!std::regex_search(line, m, row)) continue;
    EXPECT_EQ(m[1], m[2]) << line;
    ordinals.insert(std::stoi(m[2]));
  }
  EXPECT_EQ(ordinals, (std::set<int>{kEntryInitializeOrdinal, kEntryActivateOrdinal,
                                     kEntryIdleOrdinal, kEntrySignatureOrdinal}));
}

TEST(HostContract, TorvelDefExportsEveryServiceUnderItsOrdinal) {
  std::ifstream def(testing::SourcePath("host/torvel/torvel.def"));
  ASSERT_TRUE(def) << "host/torvel/torvel.def";
  std::map<std::string, int> byName;
  // The capture leaves out the Torvel_ prefix, so the map's keys compare directly with kSlotNames.
  std::regex row(R"(^\s+Torvel_(\w+) @(\d+) NONAME)");
  std::string line;
  while (std::getline(def, line)) {
    std::smatch m;
    if (std::regex_search(line, m, row)) byName[m[1]] = std::stoi(m[2]);
  }
  for (int slot = 0; slot < kImportSlotCount; ++slot) {
    auto it = byName.find(kSlotNames[slot]);
    // An ASSERT, because the next check dereferences the iterator.
    ASSERT_NE(it, byName.end()) << kSlotNames[slot] << " missing from torvel.def";
    EXPECT_EQ(it->second, kSlotOrdinals[slot]) << kSlotNames[slot];
  }
  // HostCallback is exported but has no import slot. If it were absent, the lookup would give 0
  // and fail here.
  EXPECT_EQ(byName["HostCallback"], kHostCallbackOrdinal);
  // Every slot name was found above, so a larger count means an export the contract does not know.
  EXPECT_EQ(byName.size(), size_t(kImportSlotCount) + 1);
}

}  // namespace
}  // namespace zolt

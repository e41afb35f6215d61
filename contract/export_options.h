// The report options record, which is also the whole content of the options file ExportZOLT.dat.
// Files written by earlier runs are read with this layout: it must never change.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zolt {

constexpr int kWarehouseEntries = 100;  // warehouse numbers 0..99
constexpr int kGroupEntries = 451;      // product group numbers 0..450

#pragma pack(push, 1)
struct ExportOptions {
  char DateFrom[9];                            // host date, first day of the period
  char DateTo[9];                              // host date, last day of the period
  char OurSymbol[21];                          // names the export folder
  char OutputPath[201];                        // folder under which the export folder is made
  uint16_t WarehouseSelection[kWarehouseEntries];  // nonzero: the warehouse takes part
  uint16_t GroupSelection[kGroupEntries];          // nonzero: the group takes part
};
#pragma pack(pop)

static_assert(sizeof(ExportOptions) == 1342, "the options file holds exactly one record");
static_assert(offsetof(ExportOptions, DateTo) == 9, "");
static_assert(offsetof(ExportOptions, OurSymbol) == 18, "");
static_assert(offsetof(ExportOptions, OutputPath) == 39, "");
static_assert(offsetof(ExportOptions, WarehouseSelection) == 240, "");
static_assert(offsetof(ExportOptions, GroupSelection) == 440, "");

}  // namespace zolt

// The export object: construction over the host's base class, its virtual table as the host lays
// it out, the grow-by-50 rule of its row collections, destruction, and the mode bit around a run.
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <vector>

#include "collect/finished_lines.h"
#include "collect/rows.h"
#include "contract/host_calls.h"
#include "export/export_object.h"
#include "host/torvel/dialog_base.h"
#include "host/torvel/export_directory.h"
#include "host/torvel/services.h"
#include "tests/unit/harness.h"

namespace zolt {
namespace {

// Runs the export object through its life against a simulated host and compares the host's
// allocation counters before and after each step. Most tests build the object in the fixture's own
// storage, fill some of its five collections and then end it themselves, by its destructor or by
// entry 0 of its virtual table. The host has to be started before an object is built, and only one
// object can occupy the storage at a time. The last test builds none: it swaps two import slots
// for local functions and follows the mode flags through OnExportCommand.
class ExportObjectTest : public testing::HostTest {
 protected:
  // Storage for an object built in place, filled with a pattern first so that a field the
  // constructor leaves alone shows.
  alignas(CExportZOLT) unsigned char storage[sizeof(CExportZOLT)];
  CExportZOLT* BuildInPlace(uint16_t interactive) {
    std::memset(storage, 0xAB, sizeof storage);
    return new (storage) CExportZOLT(interactive);
  }
  // The first two collections hold kept lines of varying length and are filled by
  // AppendLongestLines; the other three hold rows of one fixed width and are filled by Append.
  static std::vector<RecArray*> Collections(CExportZOLT* o) {
    return {&o->InvoiceHeaders, &o->InvoiceLines, &o->Customers, &o->Stock, &o->Products};
  }
  static bool OptionsAreZero(const CExportZOLT* o) {
    // Going byte by byte makes one byte left at the 0xAB fill, or at a value a test wrote, enough
    // to fail, whichever field it belongs to.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&o->Options);
    for (std::size_t i = 0; i < sizeof o->Options; ++i)
      if (bytes[i] != 0) return false;
    return true;
  }
  // Appends n counted rows of the given width, by the growth rule of the owner's collections.
  static void Append(CExportZOLT* owner, RecArray& rows, std::size_t width, int n) {
    for (int i = 0; i < n; ++i) {
      void* row = AppendZeroRow(rows, width, owner->RowsDropped);
      // A failed ASSERT leaves only this helper, not the test that called it, so the test goes on
      // with fewer rows than it asked for.
      ASSERT_NE(row, nullptr) << "row " << i;
      // AppendZeroRow hands out the row at index Count without counting it. Without this step the
      // next append would return the same row again.
      ++rows.Count;
    }
  }
  // Appends n counted kept lines of the longest text, 50 of which fill a block.
  static void AppendLongestLines(CExportZOLT* owner, RecArray& lines, std::size_t longest, int n) {
    for (int i = 0; i < n; ++i) {
      // The head keeps the text's length in one byte, so longest may be at most 255.
      KeptLineHead* line = AppendKeptLine(lines, KeptRecordSize(longest), owner->RowsDropped);
      ASSERT_NE(line, nullptr) << "line " << i;
      *line = KeptLineHead{0, 0, 0, static_cast<uint8_t>(longest)};
      std::memset(KeptLineText(line), 'x', longest);
      KeptLineText(line)[longest] = 0;
      // The line is counted only after its head and text are in place.
      CountKeptLine(lines, line);
    }
  }
};

TEST_F(ExportObjectTest, ConstructionBuildsTheHostBaseAndEmptyCollections) {
  StartHost();
  for (uint16_t interactive : {0, 1}) {
    CExportZOLT* o = BuildInPlace(interactive);
    EXPECT_EQ(o->Interactive, interactive);
    EXPECT_EQ(o->Base.Vtable, CExportZOLTVtable);
    EXPECT_EQ(o->Base.HostWord, torvel::kDialogObjectMagic) << "built by the host's constructor";
    EXPECT_TRUE(OptionsAreZero(o));
    for (RecArray* r : Collections(o)) {
      EXPECT_EQ(r->Rows, nullptr);
      EXPECT_EQ(r->Count, 0);
      EXPECT_EQ(r->Capacity, 0);
    }
    // Placement new has no matching delete, so the object is ended by hand before the next pass
    // overwrites its storage with the pattern.
    o->~CExportZOLT();
  }
}

// Entry n of the virtual table is the host's method of slot 86 - n: calling it runs the host's
// implementation of that entry.
TEST_F(ExportObjectTest, VirtualTableEntriesLeadToTheHostsMethods) {
  StartHost();
  CExportZOLT* o = BuildInPlace(1);
  // Entry 0 destroys the object and so can't be called here. Entry 2 stands for slot 84, entry 3
  // for slot 83, and so on downwards.
  for (int entry = 2; entry < kDialogVtableEntries; ++entry) {
    SCOPED_TRACE(entry);
    EXPECT_EQ(o->Base.Vtable[entry], torvel::ServiceAddress(kSlotOrdinals[86 - entry]));
    const int before = torvel::DialogMethodCalls();
    auto method = reinterpret_cast<WDialogMethod>(const_cast<void*>(o->Base.Vtable[entry]));
    EXPECT_EQ(method(o), o);
    // The address alone doesn't show that the entry can be called as a method; the counter and the
    // entry number show that exactly one call arrived, and at the right method.
    EXPECT_EQ(torvel::DialogMethodCalls(), before + 1);
    EXPECT_EQ(torvel::LastDialogMethodEntry(), entry);
  }
  o->~CExportZOLT();
}

// The capacity expected is the row count rounded up to a multiple of 50.
struct GrowthCase {
  int rows;
  int32_t capacity;
  int allocations;  // segments, and the segment table's growths
};

// 51 rows need two segments and one table, so 3 allocations. 3200 rows need 64 segments and still
// one table, 65 in all. Row 3201 needs a 65th segment, which no longer fits the table, so the
// table is allocated anew: 65 + 2 = 67.
const GrowthCase kGrowthCases[] = {
    {1, 50, 2},     {50, 50, 2},     {51, 100, 3},     {100, 100, 3},
    {101, 150, 4},  {3200, 3200, 65}, {3201, 3250, 67},
};

TEST_F(ExportObjectTest, CollectionsGrowByFiftyRowsInSegments) {
  StartHost();
  for (const GrowthCase& c : kGrowthCases) {
    SCOPED_TRACE(c.rows);
    CExportZOLT* o = BuildInPlace(1);
    const int callsBefore = Stats().allocCalls;
    const int liveBefore = Stats().liveBlocks;
    Append(o, o->Stock, sizeof(StockRow), c.rows);
    EXPECT_EQ(o->Stock.Count, c.rows);
    EXPECT_EQ(o->Stock.Capacity, c.capacity);
    EXPECT_EQ(Stats().allocCalls - callsBefore, c.allocations);
    // An outgrown table has to be freed: after 3201 rows there were 67 allocations but only 65
    // segments and one table, 66 blocks, are live.
    EXPECT_EQ(Stats().liveBlocks - liveBefore, c.capacity / 50 + 1) << "segments and table";
    // Every row is its own storage: writing each leaves all the others as they were.
    for (int32_t i = 0; i < c.rows; ++i) RowAt<StockRow>(o->Stock, i).Product = int16_t(i);
    // The check is a second pass because two rows sharing storage show only once all are written.
    // The indexes stay below 32768, so no two become the same int16_t.
    for (int32_t i = 0; i < c.rows; ++i) ASSERT_EQ(RowAt<StockRow>(o->Stock, i).Product, int16_t(i));
    o->~CExportZOLT();
    EXPECT_EQ(Stats().liveBlocks, liveBefore);
  }
}

TEST_F(ExportObjectTest, AppendedRowIsZeroOverItsWholeWidth) {
  StartHost();
  CExportZOLT* o = BuildInPlace(1);
  RecArray& rows = o->Customers;
  Append(o, rows, sizeof(CustomerRow), 2);
  for (int32_t i = 0; i < 2; ++i) std::memset(RowAt(rows, i, sizeof(CustomerRow)), 0xFF, sizeof(CustomerRow));
  // Taking the count back makes the next append reuse row 1, now full of 0xFF. The zeros must then
  // come from the append itself and not from fresh memory.
  rows.Count = 1;
  auto* row = reinterpret_cast<unsigned char*>(
      AppendZeroRow(rows, sizeof(CustomerRow), o->RowsDropped));
  ASSERT_EQ(row, reinterpret_cast<unsigned char*>(RowAt(rows, 1, sizeof(CustomerRow))));
  for (std::size_t i = 0; i < sizeof(CustomerRow); ++i) ASSERT_EQ(row[i], 0) << "byte " << i;
  EXPECT_EQ(static_cast<unsigned char>(RowAt(rows, 0, sizeof(CustomerRow))[0]), 0xFF)
      << "earlier rows untouched";
  o->~CExportZOLT();
}

struct NoMemoryCase {
  const char* name;
  int32_t failAllocAt;
  int rowsBefore;  // rows that fit before the failing growth
};

// The failing allocation is counted from the start of the host. A segment is asked for before the
// table that will list it, hence 1 and 2 for the first row. 50 rows use up 2 allocations, so the
// next is number 3. 3200 rows use up 65, the new segment is number 66 and the larger table number
// 67.
const NoMemoryCase kNoMemoryCases[] = {
    {"first segment", 1, 0},
    {"first segment table", 2, 0},
    {"second segment", 3, 50},
    {"second segment table", 67, 3200},
};

TEST_F(ExportObjectTest, AppendWithoutHostMemoryChangesNothing) {
  for (const NoMemoryCase& c : kNoMemoryCases) {
    SCOPED_TRACE(c.name);
    setup.failAllocAt = c.failAllocAt;
    StartHost();
    CExportZOLT* o = BuildInPlace(1);
    RecArray& rows = o->Stock;
    Append(o, rows, sizeof(StockRow), c.rowsBefore);
    // Copies the three fields, not the rows, so the table's address can be compared after the
    // failed append.
    const RecArray before = rows;
    const int liveBefore = Stats().liveBlocks;
    EXPECT_EQ(AppendZeroRow(rows, sizeof(StockRow), o->RowsDropped), nullptr);
    EXPECT_EQ(Stats().allocFailures, 1);
    EXPECT_EQ(o->RowsDropped, 1);
    EXPECT_EQ(rows.Rows, before.Rows);
    EXPECT_EQ(rows.Count, before.Count);
    EXPECT_EQ(rows.Capacity, before.Capacity);
    EXPECT_EQ(Stats().liveBlocks, liveBefore) << "a segment without room in the table goes back";
    o->~CExportZOLT();
  }
}

// Slot 0 of the virtual table with flags 0 destroys without freeing the object's memory.
void DestroyThroughSlot0(CExportZOLT* o) {
  using Destroy = void*(ZOLT_THISCALL*)(void*, uint32_t);
  // The table holds plain const pointers, so the entry is cast to the thiscall signature with the
  // object and the flags as arguments.
  reinterpret_cast<Destroy>(const_cast<void*>(o->Base.Vtable[0]))(o, 0);
}

TEST_F(ExportObjectTest, DestructionLeavesEverythingEmptyAndZero) {
  StartHost();
  for (bool throughSlot0 : {false, true}) {
    SCOPED_TRACE(throughSlot0 ? "virtual table slot 0" : "destructor");
    const int liveBefore = Stats().liveBlocks;
    CExportZOLT* o = BuildInPlace(1);
    AppendLongestLines(o, o->InvoiceHeaders, kLongestInvoiceHeaderLine, 3);
    AppendLongestLines(o, o->InvoiceLines, kLongestInvoiceLine, 51);
    Append(o, o->Customers, sizeof(CustomerRow), 1);
    Append(o, o->Stock, sizeof(StockRow), 50);
    Append(o, o->Products, sizeof(ProductRow), 2);
    // Makes the options non-zero, so that the zeros found afterwards are the destructor's work and
    // not left from construction.
    std::memset(&o->Options, 0x5A, sizeof o->Options);
    // The invoice lines take two segments, since 51 lines are one more than a block holds; the
    // other four collections take one each, which makes six.
    EXPECT_EQ(Stats().liveBlocks, liveBefore + 5 + 6) << "five tables, six segments";

    if (throughSlot0)
      DestroyThroughSlot0(o);
    else
      o->~CExportZOLT();

    EXPECT_EQ(Stats().liveBlocks, liveBefore) << "every collection given back";
    EXPECT_TRUE(OptionsAreZero(o));
    for (RecArray* r : Collections(o)) {
      EXPECT_EQ(r->Rows, nullptr);
      EXPECT_EQ(r->Count, 0);
      EXPECT_EQ(r->Capacity, 0);
    }
    EXPECT_EQ(o->Base.HostWord, 0u) << "the host's destructor ran";
  }
}

TEST_F(ExportObjectTest, ReleaseRowsOnEmptyCollectionsFreesNothing) {
  StartHost();
  CExportZOLT* o = BuildInPlace(0);
  const int callsBefore = Stats().allocCalls;
  const int liveBefore = Stats().liveBlocks;
  o->ReleaseRows();
  // The second call shows that releasing may be repeated: it finds nothing left and frees nothing
  // twice.
  o->ReleaseRows();
  EXPECT_EQ(Stats().allocCalls, callsBefore);
  EXPECT_EQ(Stats().liveBlocks, liveBefore);
  o->~CExportZOLT();
}

TEST_F(ExportObjectTest, SlotZeroWithFlagBitFreesTheObject) {
  StartHost();
  auto* o = new CExportZOLT(1);
  Append(o, o->Stock, sizeof(StockRow), 1);
  const int liveBefore = Stats().liveBlocks;
  using Destroy = void*(ZOLT_THISCALL*)(void*, uint32_t);
  // Flag bit 1 also frees the object's memory, so o must not be used or deleted after this call.
  reinterpret_cast<Destroy>(const_cast<void*>(o->Base.Vtable[0]))(o, 1);
  // The count falls by two only, so the object's own memory is not among the blocks counted here.
  EXPECT_EQ(Stats().liveBlocks, liveBefore - 2) << "the stock's segment and segment table";
}

// ---- The mode bit around a run ------------------------------------------------------------------

std::vector<std::pair<uint32_t, int32_t>> g_modeCalls;

// A host without its tables: the run ends at its first step, which is what these cases need.
HostTable* ZOLT_CDECL NoTable(int32_t) { return nullptr; }

// Passes the call on after noting it, so the host's flags really change and can be compared once
// the run is over.
void ZOLT_CDECL RecordingSetModeFlag(uint32_t mask, int32_t on) {
  g_modeCalls.emplace_back(mask, on);
  Torvel_HostSetModeFlag(mask, on);
}

struct ModeCase {
  const char* name;
  uint32_t flagsBefore;
  std::vector<std::pair<uint32_t, int32_t>> calls;
};

// 0x4001 lacks bit 0x8000, so the run sets it and clears it again, two calls. 0xC001 already
// contains it, so the run must make no call and leave it set.
const ModeCase kModeCases[] = {
    {"bit clear before", 0x0000, {{0x8000, 1}, {0x8000, 0}}},
    {"bit clear, others set", 0x4001, {{0x8000, 1}, {0x8000, 0}}},
    {"bit set before", 0x8000, {}},
    {"bit set with others", 0xC001, {}},
};

TEST_F(ExportObjectTest, CommandSetsTheModeBitForTheRunOnlyWhenItWasClear) {
  for (bool automatic : {false, true}) {
    for (const ModeCase& c : kModeCases) {
      SCOPED_TRACE(std::string(c.name) + (automatic ? ", automatic mode" : ", from the menu"));
      setup.autoMode = automatic ? 1 : 0;
      StartHost();
      // Clears every flag first, so that flagsBefore is the whole state. Both calls go straight to
      // the host's function and not through the import slot, so they are never recorded.
      Torvel_HostSetModeFlag(0xFFFFFFFFu, 0);
      Torvel_HostSetModeFlag(c.flagsBefore, 1);
      g_modeCalls.clear();
      HostImportTable[kSlot_HostSetModeFlag] = reinterpret_cast<void*>(&RecordingSetModeFlag);
      HostImportTable[kSlot_HostOpenTable] = reinterpret_cast<void*>(&NoTable);
      const int liveBefore = Stats().liveBlocks;

      EXPECT_EQ(OnExportCommand(), 0);
      EXPECT_EQ(g_modeCalls, c.calls);
      // Although the run ends at its first step, the flags must be back as they were.
      EXPECT_EQ(Torvel_HostGetModeFlags(), c.flagsBefore);
      EXPECT_EQ(Stats().liveBlocks, liveBefore);
    }
  }
}

}  // namespace
}  // namespace zolt

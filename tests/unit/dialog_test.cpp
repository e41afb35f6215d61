// EditOptions (default period, dialog, save) and OnDialogEvent (the picker lines).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "export/dialog_template.h"
#include "export/export_object.h"
#include "host/torvel/dialog_base.h"
#include "host/torvel/state.h"
#include "tests/unit/harness.h"
#include "tests/unit/slot_override.h"

namespace zolt {
namespace {

using testing::FileExists;
using testing::ReadFile;
using testing::SlotOverride;
using testing::WriteFile;

// The options file is the record's memory image, so comparing these bytes with the file covers
// every byte, including the unused tails of the text fields.
std::string RecordBytes(const ExportOptions& o) {
  return std::string(reinterpret_cast<const char*>(&o), sizeof o);
}

class EditOptionsTest : public testing::HostTest {
 protected:
  std::string DatPath() { return home + "/ExportZOLT.dat"; }
  // A stored options file with a symbol, a path, selections and a stale period.
  std::string StoredFile() {
    // Zeroing the record first makes two calls give identical bytes, which the tests rely on when
    // they compare the file with a second StoredFile().
    ExportOptions o{};
    std::strcpy(o.DateFrom, "20200101");
    std::strcpy(o.DateTo, "20200131");
    std::strcpy(o.OurSymbol, "SKLEP1");
    std::strcpy(o.OutputPath, "EKSPORT");
    // One mark in each selection, at 1 and 7, picked so that later tests can tell a kept selection
    // from a replaced one.
    o.WarehouseSelection[1] = 1;
    o.GroupSelection[7] = 1;
    return RecordBytes(o);
  }
};

// The period runs from today minus 7 to today minus 1 and takes the place of the dates in the
// file. For 1 March 2024 that is 23 to 29 February; a year earlier, without the leap day, 22 to 28
// February.
TEST_F(EditOptionsTest, ThePeriodIsTheSevenDaysEndingYesterday) {
  struct Case { const char* today; const char* from; const char* to; } cases[] = {
      {"2024-03-01", "20240223", "20240229"},  // across a leap day
      {"2023-03-01", "20230222", "20230228"},
      {"2024-01-03", "20231227", "20240102"},  // across a year
  };
  for (const Case& c : cases) {
    // The date and the mode are set before StartHost, and the host is started again for each case.
    setup.today = c.today;
    setup.autoMode = 1;
    StartHost();
    WriteFile(DatPath(), StoredFile());
    CExportZOLT exporter(0);
    EXPECT_EQ(exporter.EditOptions(), 0);
    EXPECT_STREQ(exporter.Options.DateFrom, c.from) << c.today;
    EXPECT_STREQ(exporter.Options.DateTo, c.to) << c.today;
  }
}

TEST_F(EditOptionsTest, AutomaticModeReadsTheFileShowsNoDialogAndWritesNothing) {
  setup.autoMode = 1;
  setup.symbol = "TYPED";  // nobody types it: there is no dialog
  StartHost();
  WriteFile(DatPath(), StoredFile());
  CExportZOLT exporter(0);
  EXPECT_EQ(exporter.EditOptions(), 0);
  EXPECT_STREQ(exporter.Options.OurSymbol, "SKLEP1");
  EXPECT_STREQ(exporter.Options.OutputPath, "EKSPORT");
  EXPECT_EQ(exporter.Options.WarehouseSelection[1], 1);
  EXPECT_EQ(torvel::DialogRunCount(), 0);
  // The record in memory already has a new period while the file still has the dates of 2020, so
  // any save would show here.
  EXPECT_EQ(ReadFile(DatPath()), StoredFile());
  EXPECT_EQ(Stats().fileOps, 2);  // the load's open and close
}

// The result 1 tells the caller to stop. The symbol typed before cancelling must not reach the
// file, and the dialog's context must be released on this path too.
TEST_F(EditOptionsTest, ACancelledDialogSavesNothingAndEndsTheRun) {
  setup.cancel = 1;
  setup.symbol = "CHANGED";
  StartHost();
  WriteFile(DatPath(), StoredFile());
  CExportZOLT exporter(1);
  EXPECT_EQ(exporter.EditOptions(), 1);
  EXPECT_EQ(torvel::DialogRunCount(), 1);
  EXPECT_EQ(ReadFile(DatPath()), StoredFile());
  EXPECT_EQ(torvel::LiveDialogContexts(), 0);
}

// The pickers take lists and ranges, so "2,4" marks warehouses 2 and 4, and "0-2" includes group
// 2. Warehouse 1 and group 7, marked in the stored file, must be gone afterwards.
TEST_F(EditOptionsTest, AnAcceptedDialogSavesTheEditedRecordOnce) {
  setup.symbol = "NOWY";
  setup.path = "C:\\Dane\\Eksport";
  setup.warehouses = "2,4";
  setup.groups = "0-2";
  StartHost();
  WriteFile(DatPath(), StoredFile());
  CExportZOLT exporter(1);
  EXPECT_EQ(exporter.EditOptions(), 0);
  EXPECT_EQ(torvel::LiveDialogContexts(), 0);
  const ExportOptions& o = exporter.Options;
  EXPECT_STREQ(o.OurSymbol, "NOWY");
  EXPECT_STREQ(o.OutputPath, "C:\\Dane\\Eksport");
  EXPECT_EQ(o.WarehouseSelection[1], 0);  // the picker replaced the whole selection
  EXPECT_EQ(o.WarehouseSelection[2], 1);
  EXPECT_EQ(o.WarehouseSelection[4], 1);
  EXPECT_EQ(o.GroupSelection[2], 1);
  EXPECT_EQ(o.GroupSelection[7], 0);
  // The file must equal the record in memory byte for byte, new period included.
  EXPECT_EQ(ReadFile(DatPath()), RecordBytes(o));
  // Load: open, close; save: open, write, close.
  EXPECT_EQ(Stats().fileOps, 5);
  EXPECT_EQ(torvel::DialogRefreshCount(), 3);  // one as the dialog opens, one per picker key pressed
}

// The first run starts with no stored file and saves what was typed. The second types nothing, so
// its symbol, path and selections can only come from that file, while the period follows the new
// date.
TEST_F(EditOptionsTest, ASavedRecordComesBackInTheNextRunWithANewPeriod) {
  setup.symbol = "ZOLT-7";
  setup.path = "WYNIKI";
  setup.warehouses = "3";
  setup.groups = "5-6";
  StartHost();
  CExportZOLT first(1);
  // Fatal, because the second run has nothing to read unless this one has saved.
  ASSERT_EQ(first.EditOptions(), 0);

  setup = TorvelSetup{};
  // The reset above also cleared the home folder, which has to be the same one for the second run
  // to find the file.
  setup.home = home.c_str();
  setup.today = "2024-04-10";
  setup.quiet = 1;
  StartHost();
  CExportZOLT second(1);
  ASSERT_EQ(second.EditOptions(), 0);
  const ExportOptions& o = second.Options;
  EXPECT_STREQ(o.OurSymbol, "ZOLT-7");
  EXPECT_STREQ(o.OutputPath, "WYNIKI");
  // The sizes are in bytes: 200 and 902 cover 100 and 451 entries of 16 bits.
  EXPECT_EQ(std::memcmp(o.WarehouseSelection, first.Options.WarehouseSelection, 200), 0);
  EXPECT_EQ(std::memcmp(o.GroupSelection, first.Options.GroupSelection, 902), 0);
  EXPECT_STREQ(o.DateFrom, "20240403");
  EXPECT_STREQ(o.DateTo, "20240409");
}

// A file that is too short is not an error that ends the run: the result is still 0, the options
// stay empty instead of half filled, and the period is computed as usual.
TEST_F(EditOptionsTest, AShortFileGivesTheNoticeBeforeTheDialogWhichStartsFromZero) {
  setup.autoMode = 1;
  StartHost();
  // The two selections alone take 1102 bytes, so a file of 1000 cannot hold a whole record.
  WriteFile(DatPath(), StoredFile().substr(0, 1000));
  CExportZOLT exporter(0);
  EXPECT_EQ(exporter.EditOptions(), 0);
  EXPECT_STREQ(exporter.Options.OurSymbol, "");
  EXPECT_STREQ(exporter.Options.DateTo, "20240229");
  EXPECT_NE(ReadFile(home + "/ExportZOLT.log").find("opcji raportu"), std::string::npos);
}

// What EditOptions hands the dialog service.
struct RunDialogCall {
  // The pointers are kept only to compare addresses; nothing is read through them after the call.
  void *dialog, *data;
  const void* dialogTemplate;
  int32_t templateId, context;
};
// The recorder is a plain function put into a host slot and cannot capture anything, so its log
// and its answer are globals that each case sets anew.
std::vector<RunDialogCall> g_runs;
int32_t g_dialogResult = 0;
// The function is installed through a void pointer, so the compiler cannot check it against the
// slot: parameters and calling convention have to be kept in step by hand.
int32_t ZOLT_CDECL RecordingRunDialog(void* dialog, const void* t, int32_t id, void* data,
                                      int32_t context) {
  g_runs.push_back({dialog, data, t, id, context});
  return g_dialogResult;
}

// The dialog's answer is the id of the button: 20481 is F12 and 20482 is ESC. Every answer here
// whose low half is not 20481 counts as a refusal, 0 included, and leaves no file.
TEST_F(EditOptionsTest, TheDialogRunsOnTheObjectWithTemplate20042AndOnlyF12Accepts) {
  struct Case { int32_t result; int32_t expected; bool saved; } cases[] = {
      {20481, 0, true},
      {0x7FFF0000 | 20481, 0, true},  // only the low 16 bits count
      {20482, 1, false},
      {0, 1, false},
  };
  for (const Case& c : cases) {
    StartHost();
    // An accepted case leaves a file behind, so it is removed first; otherwise the check for a
    // saved file could see that of an earlier case.
    std::remove((home + "/ExportZOLT.dat").c_str());
    SlotOverride run(kSlot_HostRunDialog, reinterpret_cast<void*>(&RecordingRunDialog));
    g_runs.clear();
    g_dialogResult = c.result;
    CExportZOLT exporter(1);
    EXPECT_EQ(exporter.EditOptions(), c.expected) << c.result;
    ASSERT_EQ(g_runs.size(), 1u);
    EXPECT_EQ(g_runs[0].dialog, &exporter);
    EXPECT_EQ(g_runs[0].dialogTemplate, OptionsDialogTemplate.data());
    EXPECT_EQ(g_runs[0].templateId, 20042);
    // The dialog gets the address of the exporter's own record, so what the user enters lands
    // there directly and needs no copying back.
    EXPECT_EQ(g_runs[0].data, &exporter.Options);
    EXPECT_EQ(g_runs[0].context >> 16, 0x4354);  // the reference host's context values
    // The context is passed to the run service as an argument, and the recorder does not release
    // it, so its release has to happen outside that service, for accepted and refused dialogs
    // alike.
    EXPECT_EQ(torvel::LiveDialogContexts(), 0);
    EXPECT_EQ(FileExists(DatPath()), c.saved) << c.result;
  }
}

// ---- OnDialogEvent -------------------------------------------------------------------------------

struct HostCall {
  std::string service;
  std::vector<int32_t> args;
  // Comparing whole vectors of calls checks their number, order and arguments at once.
  bool operator==(const HostCall&) const = default;
};
std::vector<HostCall> g_calls;
// The selection addresses are kept apart from the recorded arguments, because they depend on the
// exporter and cannot be written into the table of cases.
const void* g_warehouseSelection = nullptr;
const void* g_groupSelection = nullptr;

int32_t ZOLT_CDECL FakePickWarehouses(int32_t item, int32_t a, uint16_t* selection, int32_t own,
                                      int32_t b, int32_t c, int32_t d, int32_t e) {
  g_warehouseSelection = selection;
  g_calls.push_back({"warehouses", {item, a, own, b, c, d, e}});
  return 0;
}
int32_t ZOLT_CDECL FakePickGroups(uint16_t* selection, int32_t item, int32_t own) {
  g_groupSelection = selection;
  g_calls.push_back({"groups", {item, own}});
  return 0;
}
int32_t ZOLT_CDECL FakePickCategories(int32_t item, int32_t item2, int32_t code, int32_t eventItem) {
  g_calls.push_back({"categories", {item, item2, code, eventItem}});
  return 0;
}
void ZOLT_CDECL FakeRefresh(int32_t a, uint32_t b, int32_t c) {
  g_calls.push_back({"52034", {a, int32_t(b), c}});
}

class OnDialogEventTest : public testing::HostTest {};

TEST_F(OnDialogEventTest, EventsReachThePickersAsTheHandlerPromises) {
  // Builds the full round of calls. The first argument is the picker line the event came from, or
  // 0 if neither warehouses nor groups should see it as their own; the categories picker gets the
  // code and the item instead of such a flag.
  auto all = [](int own, int code, int item) {
    return std::vector<HostCall>{
        {"warehouses", {17166, 0, own == 17166, 0, 0, 0, 0}},
        {"groups", {17167, own == 17167}},
        {"categories", {17168, 17168, code, item}},
        {"52034", {0, 0x8000, 1}}};
  };
  // Code 2 reaches only the categories picker, whatever the item, and gives 0. Code -2, or another
  // code on one of the three picker lines, runs all pickers, redraws and gives -2. Anything else
  // calls nothing. For item 17167 with code 5, warehouses get own = 0, groups own = 1 and
  // categories 5 and 17167, then comes the redraw.
  struct Case { int16_t item, code; int32_t result; std::vector<HostCall> calls; } cases[] = {
      {17166, 2, 0, {{"categories", {17168, 17168, 2, 17166}}}},
      {1234, 2, 0, {{"categories", {17168, 17168, 2, 1234}}}},
      {1234, -2, -2, all(0, -2, 1234)},
      {17167, 5, -2, all(17167, 5, 17167)},
      {17166, 5, -2, all(17166, 5, 17166)},
      {17168, 5, -2, all(0, 5, 17168)},
      {1234, 5, 0, {}},
      {20481, 0, 0, {}},
  };
  StartHost();
  // All four services the handler can reach are replaced, so the log holds the complete sequence.
  SlotOverride w(kSlot_HostPickWarehouses, reinterpret_cast<void*>(&FakePickWarehouses));
  SlotOverride g(kSlot_HostPickGroups, reinterpret_cast<void*>(&FakePickGroups));
  SlotOverride k(kSlot_HostPickCategories, reinterpret_cast<void*>(&FakePickCategories));
  SlotOverride r(kSlot_HostRedrawDialog, reinterpret_cast<void*>(&FakeRefresh));
  CExportZOLT exporter(1);
  for (const Case& c : cases) {
    // Cleared for each case, since an event that must call nothing is checked against an empty
    // log.
    g_calls.clear();
    EXPECT_EQ(exporter.OnDialogEvent(c.item, c.code), c.result) << c.item << "/" << c.code;
    EXPECT_EQ(g_calls, c.calls) << c.item << "/" << c.code;
  }
  // The pickers write straight into the options record.
  EXPECT_EQ(g_warehouseSelection, exporter.Options.WarehouseSelection);
  EXPECT_EQ(g_groupSelection, exporter.Options.GroupSelection);
}

// Here the call goes through the host's entry point and the host's own warehouse picker, so a
// handler at the wrong place in the virtual table would show, which the direct calls above cannot
// reveal. The picker's answer "9" must mark entry 9, and an unrelated item must give 0.
TEST_F(OnDialogEventTest, TheHostReachesTheHandlerThroughTheVirtualTable) {
  setup.warehouses = "9";
  StartHost();
  CExportZOLT exporter(1);
  EXPECT_EQ(torvel::CallDialogEvent(&exporter, 0, 17166, 5), -2);
  EXPECT_EQ(exporter.Options.WarehouseSelection[9], 1);
  EXPECT_EQ(torvel::CallDialogEvent(&exporter, 0, 1234, 5), 0);
}

}  // namespace
}  // namespace zolt

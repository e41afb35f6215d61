// The reference host's dialogs: the dialog context, the template check, the scripted inputs and
// key presses of a dialog run, the pickers and the category choice.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "export/dialog_template.h"
#include "contract/export_options.h"
#include "host/torvel/dialog_base.h"
#include "host/torvel/services.h"
#include "host/torvel/state.h"
#include "tests/unit/harness.h"

namespace zolt {
namespace {

// A stand-in dialog object: built as the host's base class builds one, with an event handler
// that records what the dialog service reports.
std::vector<std::pair<int16_t, int16_t>> g_events;

// The object passed first is ignored, so events from any FakeDialog land in the one global list.
// The answer is -2 whatever the event.
int32_t ZOLT_THISCALL RecordEvent(void*, int16_t item, int16_t code) {
  g_events.push_back({item, code});
  return -2;
}

struct FakeDialog {
  // First member, so the address of a FakeDialog handed to the host is also the address of its
  // header.
  torvel::DialogObjectHeader header;
  // Entry 1 is the one filled in; the rest stay null, so a call through any of them would crash
  // the test.
  const void* vtable[kDialogVtableEntries] = {};
  FakeDialog() {
    vtable[1] = reinterpret_cast<const void*>(&RecordEvent);
    // The header points into this same object, so a copied FakeDialog would still refer to the
    // vtable of the one it was copied from.
    header = {vtable, torvel::kDialogObjectMagic};
  }
};

class HostDialogTest : public testing::HostTest {
 protected:
  // The base class goes first, as it makes the home folder and a fresh setup. The event list is
  // global and would otherwise carry over from the test before.
  void SetUp() override {
    HostTest::SetUp();
    g_events.clear();
    ResetTemplate();
  }
  // Puts the pristine template back, so that a test which patches one byte starts from a valid one
  // each time.
  void ResetTemplate() {
    std::memcpy(templateBytes, OptionsDialogTemplate.data(), sizeof templateBytes);
  }
  // Builds a context in the fixture's storage and returns its value. The storage holds one context
  // at a time, so each call is paired with a Torvel_HostDialogContextDestroy before the next.
  int32_t NewContext() {
    // The resources function is passed by address and not called: calling it stops the program.
    Torvel_HostDialogContextCreate(context, &dialog, reinterpret_cast<const void*>(&Torvel_HostDialogResources));
    // The first word of the context is its vtable pointer. The value is fetched through the table,
    // with the context itself as the object argument.
    auto* const* vtable = *reinterpret_cast<void* const* const*>(context);
    return reinterpret_cast<DialogContextValueMethod>(vtable[kDialogContextValueEntry])(context);
  }
  // One complete dialog run; the result is the number of the button that ended it, 20481 for
  // accept and 20482 for cancel. The context is destroyed after the run and not before, because
  // the host demands the value of a live context.
  int32_t Run() {
    int32_t value = NewContext();
    int32_t result = Torvel_HostRunDialog(&dialog, templateBytes, kOptionsDialogId, &options, value);
    Torvel_HostDialogContextDestroy(context);
    return result;
  }
  // For settings the host must refuse: expects result 2 and hands back the message.
  std::string ConfigureError() {
    std::string error;
    EXPECT_EQ(testing::ConfigureHostAndBind(setup, &error), 2);
    return error;
  }

  FakeDialog dialog;
  alignas(8) unsigned char context[kDialogContextSize] = {};
  // A writable copy, since the tests damage single bytes of it. It has no initial value of its
  // own; SetUp fills it.
  unsigned char templateBytes[kOptionsDialogTemplateSize];
  ExportOptions options{};
};

// The host's context uses every byte the contract reserves for it, so storage smaller than that
// is overrun (the sanitizer build runs every dialog through it); a stray write into its part is
// found when it is destroyed.
TEST_F(HostDialogTest, ContextUsesTheWholeReservedStorage) {
  StartHost();
  std::memset(context, 0xCC, sizeof context);
  NewContext();
  EXPECT_NE(context[kDialogContextSize - 1], 0xCC) << "the host's object reaches the end";
  Torvel_HostDialogContextDestroy(context);
  NewContext();
  // Flipping every bit is sure to change the byte. The failing destroy runs in the death test's
  // child process, so the context is still live here and is destroyed normally once the byte is
  // restored.
  context[kDialogContextSize - 1] ^= 0xFF;
  EXPECT_DEATH(Torvel_HostDialogContextDestroy(context), "storage was overwritten");
  context[kDialogContextSize - 1] ^= 0xFF;
  Torvel_HostDialogContextDestroy(context);
}

TEST_F(HostDialogTest, ContextYieldsItsValueAndIsDestroyedOnce) {
  StartHost();
  int32_t first = NewContext();
  EXPECT_EQ(torvel::LiveDialogContexts(), 1);
  Torvel_HostDialogContextDestroy(context);
  EXPECT_EQ(torvel::LiveDialogContexts(), 0);
  EXPECT_NE(NewContext(), first);  // each context has its own value
  Torvel_HostDialogContextDestroy(context);
  EXPECT_DEATH(Torvel_HostDialogContextDestroy(context), "already destroyed");
  // Any address other than that of Torvel_HostDialogResources will do to provoke the refusal.
  int resources = 0;
  EXPECT_DEATH(Torvel_HostDialogContextCreate(context, &dialog, &resources), "HostDialogResources");
  EXPECT_DEATH(Torvel_HostDialogResources(), "only its address is used");
}

// When a dialog opens, the host sends -2 for no item (-1): the handler then tells the pickers
// their selections without them being picked.
const std::pair<int16_t, int16_t> kOpened{-1, -2};

TEST_F(HostDialogTest, AcceptedRunWithNothingGivenKeepsTheRecordAndPressesNothing) {
  StartHost();
  std::strcpy(options.OurSymbol, "ABC");
  // The pickers write 0 or 1, so a 9 that survives shows that none of them touched the entry.
  options.WarehouseSelection[4] = 9;
  ExportOptions before = options;
  EXPECT_EQ(Run(), 20481);
  EXPECT_EQ(std::memcmp(&before, &options, sizeof options), 0);
  EXPECT_EQ(g_events, (std::vector<std::pair<int16_t, int16_t>>{kOpened}));
  EXPECT_EQ(torvel::DialogRunCount(), 1);
}

TEST_F(HostDialogTest, InputsAreEditedInTemplateOrderFromTheSetup) {
  setup.from = "2024-01-02";
  setup.to = "2024-01-31";
  setup.symbol = "ŁÓDŹ-1";
  setup.path = "C:\\Eksport\\Część";
  StartHost();
  // Filled without a terminator, so the text must bring its own, and the x at index 20 shows that
  // the host does not pad the rest of the field.
  std::memset(options.OurSymbol, 'x', sizeof options.OurSymbol);
  EXPECT_EQ(Run(), 20481);
  // The setup writes dates with dashes; the record holds the eight digits alone.
  EXPECT_STREQ(options.DateFrom, "20240102");
  EXPECT_STREQ(options.DateTo, "20240131");
  EXPECT_STREQ(options.OurSymbol, "\x9C\xA3\x44\xA0-1");  // Ł Ó D Ź in Mazovia
  EXPECT_EQ(options.OurSymbol[20], 'x');                   // after the terminator: as it was
  EXPECT_STREQ(options.OutputPath, "C:\\Eksport\\Cz\x91\x9E\x8D");
}

// Only the symbol is given. The date and path are put in the record beforehand and must come
// through the run unchanged.
TEST_F(HostDialogTest, AnInputNotGivenKeepsWhatTheRecordHeld) {
  setup.symbol = "NEW";
  StartHost();
  std::strcpy(options.DateFrom, "20230101");
  std::strcpy(options.OutputPath, "D:\\OLD");
  Run();
  EXPECT_STREQ(options.DateFrom, "20230101");
  EXPECT_STREQ(options.OurSymbol, "NEW");
  EXPECT_STREQ(options.OutputPath, "D:\\OLD");
}

TEST_F(HostDialogTest, PickerKeysArePressedInOrderAsCodeFiveForTheirItems) {
  struct Case {
    const char *warehouses, *groups, *categories;
    // The opening event comes first, then code 5 for each list given, in the order warehouses,
    // groups, categories. A list of "none" still presses its key, while a null one presses
    // nothing.
    std::vector<std::pair<int16_t, int16_t>> events;
  } cases[] = {
      {"1", "2", "3", {kOpened, {17166, 5}, {17167, 5}, {17168, 5}}},
      {nullptr, "none", nullptr, {kOpened, {17167, 5}}},
      {nullptr, nullptr, "all", {kOpened, {17168, 5}}},
      {nullptr, nullptr, nullptr, {kOpened}},
  };
  for (const Case& c : cases) {
    setup.warehouses = c.warehouses;
    setup.groups = c.groups;
    setup.excludeCategories = c.categories;
    // The host takes the lists from the setup when it is configured, so each case configures it
    // anew.
    StartHost();
    // SetUp cleared the list once for the whole test; without this, events of the previous case
    // would be compared too.
    g_events.clear();
    Run();
    EXPECT_EQ(g_events, c.events);
  }
}

TEST_F(HostDialogTest, CancelReturnsTheEscButtonAfterEditingAsUsual) {
  setup.cancel = 1;
  setup.symbol = "S";
  StartHost();
  EXPECT_EQ(Run(), 20482);
  // Cancelling changes the returned button but does not undo the edits: the record still receives
  // the symbol.
  EXPECT_STREQ(options.OurSymbol, "S");
}

TEST_F(HostDialogTest, AMalformedTemplateStopsWithAClearMessage) {
  // Each case spoils one byte. The sums follow the layout: 8 bytes before the first record, 42 for
  // that record and 32 for item 1, so item 2 starts at 8 + 42 + 32 = 82 and its byte 34 is at 116.
  // The messages are regular expressions, hence the escaped parentheses.
  struct Case { std::size_t offset; unsigned char value; const char* message; } cases[] = {
      {0, 0x58, "601"},                                  // 600 bytes follow
      {4, 0x54, "597"},
      {6, 15, "expected 16"},
      {8, 0x00, "not a dialog record"},                  // kind 0xFF00
      {8 + 42, 7, "item 1: kind 7"},
      {8 + 42 + 32 + 2, 39, "item 2 \\(input line\\): bytes 2 to 5"},
      {8 + 42 + 32 + 34, 7, "byte 34 must be 8"},
      {8 + 42 + 32 + 35, 0, "mark a date"},
      {8 + 42 + 32 + 38, 9, "maximum lengths must agree"},
      {8 + 42 + 32 + 24, 1, "bytes 20 to 31"},
      {604, 'x', "not terminated within the template"},  // the last text runs off the end
      {8 + 18, 1, "bytes 16 to 19"},
  };
  StartHost();
  for (const Case& c : cases) {
    // Undoes the previous case's damage; otherwise the host could stop at an earlier fault and
    // report the wrong message.
    ResetTemplate();
    templateBytes[c.offset] = c.value;
    // Run executes in the child process, so the context it creates there is not left live in this
    // one.
    EXPECT_DEATH(Run(), c.message) << "byte " << c.offset;
  }
  ResetTemplate();
  // Created outside the death tests so that the value is valid in both: the first must fail on the
  // identifier alone, and the second on 12345, which is not this context's value.
  int32_t value = NewContext();
  EXPECT_DEATH(Torvel_HostRunDialog(&dialog, templateBytes, 20043, &options, value),
               "identifier 20043");
  EXPECT_DEATH(Torvel_HostRunDialog(&dialog, templateBytes, kOptionsDialogId, &options, 12345),
               "live dialog context");
}

TEST_F(HostDialogTest, BadDialogSettingsAreRejectedNamingTheOption) {
  // One character over the limit of 200. It is a named string because the table keeps a pointer to
  // its text.
  const std::string longPath(201, 'p');
  struct Case {
    const char *from, *symbol, *path, *warehouses, *groups, *categories, *message;
  } cases[] = {
      {"2024-02-30", nullptr, nullptr, nullptr, nullptr, nullptr, "--from: '2024-02-30' is not a date"},
      {nullptr, "ABCDEFGHIJKLMNOPQRSTU", nullptr, nullptr, nullptr, nullptr, "--symbol: 'ABCDEFGHIJKLMNOPQRSTU' is 21 characters"},
      {nullptr, "5€", nullptr, nullptr, nullptr, nullptr, "--symbol: character '€' (U+20AC)"},
      {nullptr, nullptr, longPath.c_str(), nullptr, nullptr, nullptr, "at most 200"},
      {nullptr, nullptr, nullptr, "1,,3", nullptr, nullptr, "--warehouses: '1,,3': an empty element"},
      {nullptr, nullptr, nullptr, "100", nullptr, nullptr, "100 is outside 0 to 99"},
      {nullptr, nullptr, nullptr, "a-3", nullptr, nullptr, "'a-3' is not a number"},
      {nullptr, nullptr, nullptr, nullptr, "9-5", nullptr, "--groups: '9-5': the range '9-5' runs backwards"},
      {nullptr, nullptr, nullptr, nullptr, "451", nullptr, "451 is outside 0 to 450"},
      {nullptr, nullptr, nullptr, nullptr, nullptr, "", "--exclude-categories"},
  };
  for (const Case& c : cases) {
    // All six settings are assigned in every round, nulls included, so nothing from the previous
    // case can cause the error.
    setup.from = c.from;
    setup.symbol = c.symbol;
    setup.path = c.path;
    setup.warehouses = c.warehouses;
    setup.groups = c.groups;
    setup.excludeCategories = c.categories;
    std::string error = ConfigureError();
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

// ---- Pickers -----------------------------------------------------------------------------------

TEST_F(HostDialogTest, OwnItemPickersReplaceTheWholeSelectionOthersChangeNothing) {
  // Spaces around the numbers are accepted, and a range includes both its ends: 5-9 picks five
  // entries.
  struct Case { const char* list; std::vector<int> picked; } cases[] = {
      {"1,3,5-9", {1, 3, 5, 6, 7, 8, 9}},
      {" 0 , 99", {0, 99}},
      {"none", {}},
  };
  for (const Case& c : cases) {
    setup.warehouses = c.list;
    setup.groups = c.list;
    StartHost();
    uint16_t warehouses[kWarehouseEntries], groups[kGroupEntries];
    // 7 is neither of the values a picker writes, so an entry it skipped would show up below.
    std::fill(std::begin(warehouses), std::end(warehouses), 7);
    std::fill(std::begin(groups), std::end(groups), 7);
    // The 0 after the array, or at the end for groups, says the event is for another item; the
    // calls further down pass 1 there.
    Torvel_HostPickWarehouses(17166, 0, warehouses, 0, 0, 0, 0, 0);
    Torvel_HostPickGroups(groups, 17167, 0);
    EXPECT_EQ(warehouses[2], 7);  // not theirs: untouched
    EXPECT_EQ(groups[2], 7);
    Torvel_HostPickWarehouses(17166, 0, warehouses, 1, 0, 0, 0, 0);
    Torvel_HostPickGroups(groups, 17167, 1);
    for (int n = 0; n < kGroupEntries; ++n) {
      bool picked = std::find(c.picked.begin(), c.picked.end(), n) != c.picked.end();
      // The loop runs to the group count, and this keeps it from reading past the end of the
      // warehouse array.
      if (n < kWarehouseEntries) {
        EXPECT_EQ(warehouses[n], picked ? 1 : 0) << c.list << " " << n;
      }
      EXPECT_EQ(groups[n], picked ? 1 : 0) << c.list << " " << n;
    }
  }
}

TEST_F(HostDialogTest, AllPicksEveryEntryAndNoListLeavesTheSelection) {
  setup.groups = "all";
  StartHost();
  uint16_t warehouses[kWarehouseEntries] = {}, groups[kGroupEntries] = {};
  warehouses[3] = 5;
  // The event is for its own item, yet with no list given the 5 stays, whereas "none" would have
  // cleared it.
  Torvel_HostPickWarehouses(17166, 0, warehouses, 1, 0, 0, 0, 0);  // nothing given to pick
  Torvel_HostPickGroups(groups, 17167, 1);
  EXPECT_EQ(warehouses[3], 5);
  for (int n = 0; n < kGroupEntries; ++n) EXPECT_EQ(groups[n], 1) << n;
}

TEST_F(HostDialogTest, CategoryChoiceComesFromTheDataSetAndTheF4Picker) {
  setup.excludeCategories = "2,7-8";
  StartHost();
  torvel::SetExcludedCategories({3});
  EXPECT_EQ(Torvel_HostCategoryExcluded(3), 1);
  EXPECT_EQ(Torvel_HostCategoryExcluded(2), 0);
  // The last argument, 17167, differs from the picker's own 17168, so the data set's choice of
  // category 3 stands.
  Torvel_HostPickCategories(17168, 17168, 5, 17167);  // not its item
  EXPECT_EQ(Torvel_HostCategoryExcluded(3), 1);
  Torvel_HostPickCategories(17168, 17168, 5, 17168);
  // The pick replaces the earlier choice and does not add to it: 3 is no longer excluded, while 2,
  // 7 and 8 now are.
  for (int category : {0, 1, 3, 4, 9}) EXPECT_EQ(Torvel_HostCategoryExcluded(category), 0) << category;
  for (int category : {2, 7, 8}) EXPECT_EQ(Torvel_HostCategoryExcluded(category), 1) << category;
  // Numbers below 0 or above 32767 are answered with 0 here. The smallest int is written as a
  // subtraction because 2147483648 does not fit an int.
  for (int category : {-1, 32767, 32768, -2147483647 - 1})
    EXPECT_EQ(Torvel_HostCategoryExcluded(category), 0) << category;

  setup.excludeCategories = "all";
  StartHost();
  Torvel_HostPickCategories(17168, 17168, 5, 17168);
  // With "all", even negative numbers and those above 32767 count as excluded, unlike with a list.
  for (int category : {12345, 0, 32767, 32768, -1, 2147483647})
    EXPECT_EQ(Torvel_HostCategoryExcluded(category), 1) << category;
}

TEST_F(HostDialogTest, RefreshesAreCounted) {
  StartHost();
  Torvel_HostRedrawDialog(0, 0x8000, 1);
  // Identical to the call before, to show that repeated refreshes are counted one by one and not
  // merged.
  Torvel_HostRedrawDialog(0, 0x8000, 1);
  EXPECT_EQ(torvel::DialogRefreshCount(), 2);
}

}  // namespace
}  // namespace zolt

// Compatibility diagnostics: the record-size check that entry point 30001 runs last, and the
// start-up diagnostics that entry point 30008 runs with a nonzero flag to tell the user, in one
// "STOP!!!" alert, the first reason why the plug-in cannot be used.
//
// The plug-in reads host records by byte position, so a host whose records differ in size must be
// refused, and the user must learn which side to update.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "contract/host_calls.h"
#include "contract/host_records.h"
#include "contract/mazovia.h"
#include "files/checked_format.h"
#include "shell/diagnostics.h"
#include "shell/module_state.h"

namespace zolt {

// Host features the plug-in needs and the host lacks; 0 = none. The build sets it (the plug-in
// as built for this host needs nothing beyond interface version 112).
uint32_t FeatureWord = ZOLT_FEATURE_WORD;

namespace {

constexpr int kTextSize = 3072;
constexpr int kListTextSize = 256;
constexpr int32_t kAlertBox = 15000;
constexpr uint32_t kAlertStyle = 0xF001;
constexpr uint32_t kAlertHelp = 0x6E2E;

constexpr auto kTitle = mazovia::Encode("STOP!!!");
constexpr auto kFeatureFormat = mazovia::Encode(
    "Program nie obsługuje cech 0x%08X,\nktóre są niezbędne dla modułu '%s'.");
constexpr auto kOneMissing = mazovia::Encode("funkcję o numerze %hu");
constexpr auto kManyMissing = mazovia::Encode("funkcje o numerach");
constexpr auto kMissingFormat = mazovia::Encode(
    "Wtyczka \"%s\" potrzebuje zaimportować\n%s z modułu głównego,\njednak moduł główny %s nie "
    "posiada. Aby naprawić tę sytuację\nzainstaluj aktualizację programu oraz wtyczki.\n\n"
    "WTYCZKA NIE ZOSTANIE ZAŁADOWANA!!!\n");
constexpr auto kSizesHeader = mazovia::Encode(
    "Rozmiary rekordów niektórych tabel nie zgadzają się\nmiędzy programem a wtyczką '%s' "
    "(moduł '%s'):\n\n\x01tl18l33\x01TABELA\tWE WTYCZCE\tW PROGRAMIE\n");
constexpr auto kSizesRow = mazovia::Encode("\x01tp25p40\x01%s\t%d\t%s\n");
constexpr auto kSizesFooter = mazovia::Encode("\nModuł \x02%s\x01\nNIE zostanie załadowany!");
constexpr auto kVersionsDiffer = mazovia::Encode(
    "Moduł \"%s\" i program występują w różnych wersjach!\n\nZostał zakualizowany tylko program "
    "albo tylko moduł,\na nie oba jednocześnie! Aby naprawić tę sytuację\nzainstaluj "
    "aktualizację programu wraz z modułem \"%s\".\n\nMODUŁ NIE ZOSTANIE ZAŁADOWANY!!!\n");
constexpr auto kNotInitialised = mazovia::Encode(
    "Moduł \"%s\" nie został poprawnie zainicjowany,\nwięc NIE BĘDZIE AKTYWNY!");
// The two go to the host's alert with the base name twice (ShowWithBaseName); the first of them
// reads one.
static_assert(checked_format::Matches(kVersionsDiffer.c_str(),
                                      {checked_format::Arg::kText, checked_format::Arg::kText}));
static_assert(checked_format::Matches(kNotInitialised.c_str(), {checked_format::Arg::kText}));

TableSizeEntry g_tableSizes[kCheckedTableCount] = {
    {kRecordSizeTspr, 0, "Tspr", nullptr},
    {kRecordSizeTsprDok, 0, "Tspr_dok", nullptr},
    {kRecordSizeOfak, 0, "Ofak", nullptr},
    {kRecordSizeK4, 0, "k4", nullptr},
    {kRecordSizeK9, 0, "k9", nullptr},
    {kRecordSizeW3, 0, "w3", nullptr},
};
constexpr int32_t kCheckedTables[kCheckedTableCount] = {kTableHeaders811, kTableLines811,
                                                        kTableOfak,       kTableCustomers,
                                                        kTableProducts,   kTableW3};

TableSizeEntry* g_mismatches = nullptr;

bool ServiceBound(int slot) { return HostImportTable[slot] != nullptr; }

// The host callback: the one entry point 30001 was given, or TORVEL's procedure 30006.
void CallHostCallback() {
  if (CurrentHostCallback) CurrentHostCallback(1, -1);
}

bool FeatureCheck(char* text) {
  CallHostCallback();
  text[0] = 0;
  if (FeatureWord == 0) return true;
  FormatChecked<kFeatureFormat>(text, kTextSize, static_cast<unsigned>(FeatureWord), CommandTitle);
  return false;
}

int CompareOrdinals(const void* a, const void* b) {
  return int(*static_cast<const uint16_t*>(a)) - int(*static_cast<const uint16_t*>(b));
}

bool MissingServiceCheck(char* text) {
  text[0] = 0;
  if (MissingOrdinalCount == 0) return true;
  char list[kListTextSize];
  if (MissingOrdinalCount == 1) {
    FormatChecked<kOneMissing>(list, sizeof list, static_cast<unsigned short>(MissingOrdinals[0]));
  } else {
    const uint32_t stored =
        MissingOrdinalCount < kMissingOrdinalsKept ? MissingOrdinalCount : kMissingOrdinalsKept;
    uint16_t sorted[kMissingOrdinalsKept];
    std::memcpy(sorted, MissingOrdinals, stored * sizeof sorted[0]);
    std::qsort(sorted, stored, sizeof sorted[0], CompareOrdinals);
    std::size_t n = std::snprintf(list, sizeof list, "%s", kManyMissing.c_str());
    for (uint32_t i = 0; i < stored && n < sizeof list; ++i)
      n += std::snprintf(list + n, sizeof list - n, " %hu,", static_cast<unsigned short>(sorted[i]));
    std::size_t length = std::strlen(list);
    if (length > 0 && list[length - 1] == ',') list[length - 1] = 0;
  }
  FormatChecked<kMissingFormat>(text, kTextSize, CommandTitle, static_cast<const char*>(list),
                MissingOrdinalCount == 1 ? "jej" : "ich");
  return false;
}

bool RecordSizeReport(char* text) {
  text[0] = 0;
  if (!g_mismatches) return true;
  std::size_t n = FormatChecked<kSizesHeader>(text, kTextSize, CommandTitle, ModuleBaseName);
  for (const TableSizeEntry* e = g_mismatches; e && n < std::size_t(kTextSize); e = e->next) {
    char hostSize[16];
    if (e->hostSize == 0)
      std::snprintf(hostSize, sizeof hostSize, "brak");
    else
      std::snprintf(hostSize, sizeof hostSize, "%d", static_cast<int>(e->hostSize));
    n += FormatChecked<kSizesRow>(text + n, kTextSize - n, e->name,
                                  static_cast<int>(e->expectedSize),
                                  static_cast<const char*>(hostSize));
  }
  if (n < std::size_t(kTextSize))
    FormatChecked<kSizesFooter>(text + n, kTextSize - n, ModuleBaseName);
  return false;
}

// Shows a prepared text in the one alert of a diagnostics run.
void ShowText(const char* text) {
  if (!ServiceBound(kSlot_HostAlertF)) return;  // nothing can be shown without the host's alert
  HostAlertF(kAlertBox, kTitle.c_str(), "%s", kAlertStyle, kAlertHelp, text);
}

void ShowWithBaseName(const char* format) {
  if (!ServiceBound(kSlot_HostAlertF)) return;
  HostAlertF(kAlertBox, kTitle.c_str(), format, kAlertStyle, kAlertHelp, ModuleBaseName,
             ModuleBaseName);
}

}  // namespace

int32_t CheckRecordSizes() {
  g_mismatches = nullptr;
  TableSizeEntry** tail = &g_mismatches;
  int32_t count = 0;
  for (int i = 0; i < kCheckedTableCount; ++i) {
    TableSizeEntry& entry = g_tableSizes[i];
    auto* handle = ServiceBound(kSlot_HostOpenTable)
                       ? reinterpret_cast<HostTableHandle*>(HostOpenTable(kCheckedTables[i]))
                       : nullptr;
    entry.hostSize = handle ? handle->RecordSize : 0;
    entry.next = nullptr;
    if (entry.hostSize != entry.expectedSize) {
      *tail = &entry;
      tail = &entry.next;
      ++count;
    }
  }
  return count;
}

const TableSizeEntry* RecordSizeMismatches() { return g_mismatches; }

void ForgetRecordSizeMismatches() { g_mismatches = nullptr; }

void RunStartupDiagnostics() {
  char text[kTextSize];
  if (!FeatureCheck(text)) return ShowText(text);
  if (!MissingServiceCheck(text)) return ShowText(text);
  if (!RecordSizeReport(text)) return ShowText(text);

  text[0] = 0;
  if (HostCheckModule(OwnInstance, text, kTextSize) != 0) return ShowText(text);

  const bool fits = HostCheckModule(OwnInstance, nullptr, 0) == 0 &&
                    HostInterfaceVersion() == kInterfaceVersion && CheckRecordSizes() == 0;
  ShowWithBaseName(fits ? kNotInitialised.c_str() : kVersionsDiffer.c_str());
}

}  // namespace zolt

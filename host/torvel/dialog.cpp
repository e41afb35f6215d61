// The host's dialogs: the dialog context, the dialog service that runs a template on a dialog
// object, the three pickers its lines call, and the category choice the host keeps.
//
// Nobody sits at the reference host, so a dialog run is scripted by the setup: the four inputs
// get --from, --to, --symbol and --path in template order (an input not given keeps what the
// data record held), then F2, F3 and F4 are pressed for --warehouses, --groups and
// --exclude-categories, and the dialog closes with F12 (or Esc for --cancel). A key press is
// reported to the dialog object's event handler (virtual table entry 1) as event code 5 with the
// identifier of the item the key belongs to; the pickers, which the handler calls, then pick what
// the setup lists. With --interactive a person at the terminal does all this instead.
//
// When a dialog opens, the host first sends event code -2 for no item (-1): the handler then
// calls every picker without it being theirs, which tells the host the selection each picker
// field shows. When it closes, the dialog is drawn as a text screen (dialog-screen event).
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "contract/dialog_events.h"
#include "contract/export_options.h"
#include "contract/keys.h"
#include "host/screen/codepage.h"
#include "host/torvel/dialog_base.h"
#include "host/torvel/dialog_interactive.h"
#include "host/screen/dialog_screen.h"
#include "host/screen/dialog_template_reader.h"
#include "host/torvel/guarded_tail.h"
#include "host/torvel/services.h"
#include "host/torvel/state.h"
#include "host/screen/terminal.h"
#include "host/screen/typed_date.h"

using namespace zolt;
using torvel::ParsedTemplate;
using torvel::TemplateItem;

namespace {

constexpr int32_t kLargestCategory = 32767;
constexpr std::size_t kSymbolInputLength = 20;
constexpr std::size_t kPathInputLength = 200;

// A picked set of numbers; `all` stands for every number (used for categories, which have no
// fixed count).
struct Pick {
  bool all = false;
  std::set<int32_t> numbers;
  bool Has(int32_t n) const { return all || numbers.count(n) > 0; }
};

struct DialogState {
  // What the scripted user types and picks; empty = not given.
  std::optional<std::string> inputs[4];  // from, to (host dates), symbol, path (Mazovia)
  bool cancel = false;
  std::optional<Pick> warehouses, groups, excludeCategories;
  // The category choice the host keeps (data set, then the F4 picker), and the same as one flag
  // for each number from 0 to kLargestCategory, which the plug-in asks about for every line it
  // reads (empty until a choice is kept; other numbers are looked up in the choice itself).
  Pick excludedCategories;
  std::vector<uint8_t> excludedFlags;
  std::set<int32_t> liveContexts;
  int32_t nextContext = 0;
  int32_t runs = 0;
  int32_t refreshes = 0;
  // What the pickers were last handed while a dialog runs: the selection each field shows.
  struct Shown {
    int32_t item = 0;
    const uint16_t* selection = nullptr;
    int32_t entries = 0;
  };
  Shown shownWarehouses, shownGroups;
  int32_t categoryItem = 0;
  bool running = false;
} g_dialog;

const char* const kInputNames[4] = {"from", "to", "symbol", "path"};

void KeepExcludedCategories(Pick excluded) {
  g_dialog.excludedCategories = std::move(excluded);
  const Pick& kept = g_dialog.excludedCategories;
  g_dialog.excludedFlags.assign(kLargestCategory + 1, kept.all ? 1 : 0);
  for (int32_t n : kept.numbers)
    if (n >= 0 && n <= kLargestCategory) g_dialog.excludedFlags[std::size_t(n)] = 1;
}

// ---- LIST: "1,3,5-9", "all", "none" ------------------------------------------------------------

bool ParseNumber(const std::string& text, int32_t* value) {
  if (text.empty() || text.size() > 6) return false;
  int32_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  *value = v;
  return true;
}

bool ParseList(const char* option, const char* text, int32_t largest, std::optional<Pick>* out,
               std::string* error) {
  out->reset();
  if (!text) return true;
  std::string list;
  for (const char* p = text; *p; ++p)
    if (*p != ' ') list += *p;
  auto fail = [&](const std::string& what) {
    *error = std::string(option) + ": '" + text + "': " + what;
    return false;
  };
  Pick pick;
  if (list == "all") {
    pick.all = true;
  } else if (list != "none") {
    if (list.empty()) return fail("give numbers and ranges (1,3,5-9), all or none");
    std::size_t start = 0;
    while (start <= list.size()) {
      std::size_t comma = list.find(',', start);
      std::string element = list.substr(start, comma == std::string::npos ? std::string::npos
                                                                          : comma - start);
      if (element.empty()) return fail("an empty element");
      std::size_t dash = element.find('-');
      int32_t first = 0, last = 0;
      bool ok = dash == std::string::npos
                    ? ParseNumber(element, &first) && ((last = first), true)
                    : ParseNumber(element.substr(0, dash), &first) &&
                          ParseNumber(element.substr(dash + 1), &last);
      if (!ok) return fail("'" + element + "' is not a number or a range N-M");
      if (first > last) return fail("the range '" + element + "' runs backwards");
      if (last > largest)
        return fail(std::to_string(last) + " is outside 0 to " + std::to_string(largest));
      for (int32_t n = first; n <= last; ++n) pick.numbers.insert(n);
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
  }
  *out = pick;
  return true;
}

std::string DescribeNumbers(const std::set<int32_t>& numbers) {
  std::string out;
  for (auto it = numbers.begin(); it != numbers.end();) {
    int32_t first = *it, last = first;
    for (++it; it != numbers.end() && *it == last + 1; ++it) ++last;
    if (!out.empty()) out += ',';
    out += std::to_string(first);
    if (last != first) out += '-' + std::to_string(last);
  }
  return out;
}

std::string DescribePick(const Pick& pick) {
  if (pick.all) return "all";
  if (pick.numbers.empty()) return "none";
  return DescribeNumbers(pick.numbers);
}

// A selection array as its field shows it: the chosen entries as ranges, "all" or "none".
std::string DescribeSelection(const uint16_t* selection, int32_t entries) {
  Pick pick;
  for (int32_t n = 0; n < entries; ++n)
    if (selection[n]) pick.numbers.insert(n);
  if (int32_t(pick.numbers.size()) == entries) return "all";
  return DescribePick(pick);
}

// The category field shows which categories take part: the host keeps the excluded ones.
std::string DescribeCategories(const Pick& excluded) {
  if (excluded.all) return "none";
  if (excluded.numbers.empty()) return "all";
  return "all but " + DescribeNumbers(excluded.numbers);
}

bool TypedText(const char* option, const char* utf8, std::size_t maxLength,
               std::optional<std::string>* out, std::string* error) {
  out->reset();
  if (!utf8) return true;
  std::string mazovia, bad;
  if (!torvel::codepage::Utf8ToMazovia(utf8, &mazovia, &bad)) {
    *error = std::string(option) + ": " + bad;
    return false;
  }
  if (mazovia.size() > maxLength) {
    *error = std::string(option) + ": '" + utf8 + "' is " + std::to_string(mazovia.size()) +
             " characters; the input holds at most " + std::to_string(maxLength);
    return false;
  }
  *out = mazovia;
  return true;
}

// A period date: YYYY-MM-DD, or what a person types into the dialog's date input (the host
// date YYYYMMDD or its display form DD.MM.YYYY), which that input refuses otherwise.
bool TypedDate(const char* option, const char* typed, std::optional<std::string>* out,
               std::string* error) {
  out->reset();
  if (!typed) return true;
  std::string host, why;
  if (!torvel::TypedDateToHostDate(typed, &host) &&
      !torvel::DateFieldToHostDate(typed, &host, &why)) {
    *error = std::string(option) + ": '" + typed +
             "' is not a date: give YYYY-MM-DD, or type it as the date input takes it, "
             "YYYYMMDD or DD.MM.YYYY (years 0001 to 9999)";
    return false;
  }
  *out = host;
  return true;
}

// ---- The dialog context ------------------------------------------------------------------------

constexpr uint32_t kContextMagic = 0x58544344;  // "DCTX"
constexpr int32_t kContextValueBase = 0x43540000;

constexpr unsigned char kContextTailByte = 0x5A;

// The context fills the whole storage the contract reserves; its guarded tail is checked when it
// is destroyed.
struct ContextObject {
  const void* const* vtable;
  void* owner;
  int32_t value;
  uint32_t magic;
  torvel::GuardedTail<kDialogContextSize - 16, kContextTailByte> tail;
  ContextObject(const void* const* t, void* o, int32_t v, uint32_t m)
      : vtable(t), owner(o), value(v), magic(m) {}
  bool TailStands() const { return tail.Stands(); }
};
static_assert(sizeof(ContextObject) == kDialogContextSize, "the context uses all of its storage");

void ZOLT_THISCALL ContextEntry0(void*) {
  torvel::ServiceFault(zolt::kOrdinal_HostDialogContextCreate,
      "the dialog context's entry 0 is not for plug-ins; use HostDialogContextDestroy");
}
int32_t ZOLT_THISCALL ContextValueMethod(void* self) {
  return static_cast<ContextObject*>(self)->value;
}
const void* const kContextVtable[2] = {reinterpret_cast<const void*>(&ContextEntry0),
                                       reinterpret_cast<const void*>(&ContextValueMethod)};

bool IsBuiltDialogObject(const void* object) {
  auto* header = static_cast<const torvel::DialogObjectHeader*>(object);
  return header && header->hostWord == torvel::kDialogObjectMagic && header->vtable;
}

const char* KeyName(uint16_t key) {
  switch (key) {
    case kKeyF2: return "F2";
    case kKeyF3: return "F3";
    case kKeyF4: return "F4";
    case kKeyF12: return "F12";
    default: return "Esc";
  }
}

// Replaces a selection array with a pick: 1 for each picked number, 0 everywhere else.
void StorePick(uint16_t* selection, int32_t entries, const Pick& pick) {
  for (int32_t n = 0; n < entries; ++n) selection[n] = pick.Has(n) ? 1 : 0;
}

void RecordPicker(const char* name, int32_t item, const Pick& pick) {
  torvel::RecordUserEvent("picker", {torvel::PlainField("picker", name),
                                     torvel::NumberField("item", item),
                                     torvel::PlainField("picked", DescribePick(pick))});
}

}  // namespace

namespace torvel {

bool ConfigureDialog(const TorvelSetup& setup, std::string* error) {
  g_dialog = DialogState{};
  g_dialog.cancel = setup.cancel != 0;
  return terminal::Configure(setup.interactive != 0, error) &&
         TypedDate("--from", setup.from, &g_dialog.inputs[0], error) &&
         TypedDate("--to", setup.to, &g_dialog.inputs[1], error) &&
         TypedText("--symbol", setup.symbol, kSymbolInputLength, &g_dialog.inputs[2], error) &&
         TypedText("--path", setup.path, kPathInputLength, &g_dialog.inputs[3], error) &&
         ParseList("--warehouses", setup.warehouses, kWarehouseEntries - 1, &g_dialog.warehouses, error) &&
         ParseList("--groups", setup.groups, kGroupEntries - 1, &g_dialog.groups, error) &&
         ParseList("--exclude-categories", setup.excludeCategories, kLargestCategory,
                   &g_dialog.excludeCategories, error);
}

void SetExcludedCategories(const std::vector<int32_t>& categories) {
  Pick excluded;
  excluded.numbers.insert(categories.begin(), categories.end());
  KeepExcludedCategories(std::move(excluded));
}

int32_t DialogRunCount() { return g_dialog.runs; }
int32_t DialogRefreshCount() { return g_dialog.refreshes; }
int32_t LiveDialogContexts() { return static_cast<int32_t>(g_dialog.liveContexts.size()); }

}  // namespace torvel

// ---- Context -----------------------------------------------------------------------------------

// HostDialogResources is the host's data object 20936: a plug-in hands its address to
// HostDialogContextCreate and never calls it. In the reference host it is a marker function whose
// address alone identifies it.
extern "C" void ZOLT_CDECL Torvel_HostDialogResources() {
  torvel::ServiceFault(zolt::kOrdinal_HostDialogResources,
      "HostDialogResources is a data object: only its address is used");
}

extern "C" void* ZOLT_CDECL Torvel_HostDialogContextCreate(void* storage, void* owner,
                                                           const void* resources) {
  if (!storage) torvel::ServiceFault(zolt::kOrdinal_HostDialogContextCreate,
      "no storage for the dialog context");
  if (resources != reinterpret_cast<const void*>(&Torvel_HostDialogResources))
    torvel::ServiceFault(zolt::kOrdinal_HostDialogContextCreate,
        "resources must be the address of HostDialogResources (20936)");
  if (!IsBuiltDialogObject(owner))
    torvel::ServiceFault(zolt::kOrdinal_HostDialogContextCreate,
        "the owner is not a built dialog object");
  int32_t value = kContextValueBase + (++g_dialog.nextContext & 0xFFFF);
  *static_cast<ContextObject*>(storage) = ContextObject{kContextVtable, owner, value, kContextMagic};
  g_dialog.liveContexts.insert(value);
  return storage;
}

extern "C" void ZOLT_CDECL Torvel_HostDialogContextDestroy(void* context) {
  auto* c = static_cast<ContextObject*>(context);
  if (!c || c->magic != kContextMagic || g_dialog.liveContexts.erase(c->value) == 0)
    torvel::ServiceFault(zolt::kOrdinal_HostDialogContextDestroy,
        "not a dialog context HostDialogContextCreate built, or one already destroyed");
  if (!c->TailStands()) torvel::ServiceFault(zolt::kOrdinal_HostDialogContextDestroy,
      "the dialog context's storage was overwritten");
  *c = ContextObject{nullptr, nullptr, 0, 0};
}

// ---- The dialog service ------------------------------------------------------------------------

namespace {

// The inputs' text fields in the data record, in template order, each maxLength + 1 wide.
std::vector<torvel::DialogInput> InputFields(const ParsedTemplate& t, void* data) {
  std::vector<torvel::DialogInput> inputs;
  char* field = static_cast<char*>(data);
  for (const TemplateItem& item : t.items) {
    if (item.kind != torvel::kInputKind) continue;
    inputs.push_back({field, item.maxLength, item.date});
    field += item.maxLength + 1;
  }
  return inputs;
}

std::string InputText(const torvel::DialogInput& input) {
  return std::string(input.field, strnlen(input.field, input.maxLength + 1u));
}

// The dialog as it stands: the inputs' texts and the selections the pickers were handed.
torvel::DialogView ViewOf(const ParsedTemplate& t, const std::vector<torvel::DialogInput>& inputs,
                          int focus) {
  torvel::DialogView view;
  view.dialog = &t;
  view.focus = focus;
  for (const auto& input : inputs) view.inputs.push_back(InputText(input));
  for (const DialogState::Shown* shown : {&g_dialog.shownWarehouses, &g_dialog.shownGroups})
    if (shown->selection)
      view.fieldTexts[uint16_t(shown->item)] = DescribeSelection(shown->selection, shown->entries);
  if (g_dialog.categoryItem)
    view.fieldTexts[uint16_t(g_dialog.categoryItem)] = DescribeCategories(g_dialog.excludedCategories);
  return view;
}

// Every choice the dialog holds as it closes, so that an export of nothing explains itself: the
// inputs, the selections the pickers were last handed, and the excluded categories.
void RecordDialog(const ParsedTemplate& t, int32_t templateId,
                  const std::vector<torvel::DialogInput>& inputs) {
  std::vector<torvel::EventField> fields{torvel::NumberField("template", templateId),
                                         torvel::TextField("title", t.title)};
  for (std::size_t n = 0; n < inputs.size(); ++n)
    fields.push_back(torvel::TextField(n < 4 ? kInputNames[n] : "input", InputText(inputs[n])));
  const std::pair<const char*, const DialogState::Shown*> selections[] = {
      {"warehouses", &g_dialog.shownWarehouses}, {"groups", &g_dialog.shownGroups}};
  for (const auto& [name, shown] : selections)
    if (shown->selection)
      fields.push_back(torvel::PlainField(name, DescribeSelection(shown->selection, shown->entries)));
  fields.push_back(torvel::PlainField("excluded categories", DescribePick(g_dialog.excludedCategories)));
  torvel::RecordUserEvent("dialog", fields);
}

// The plug-in exports a period that ends before it starts as it stands (it finds nothing in
// it); the host says so rather than let an empty export pass for a quiet week.
void WarnOfBackwardPeriod(const std::vector<torvel::DialogInput>& inputs) {
  if (inputs.size() < 2) return;
  const std::string from = InputText(inputs[0]), to = InputText(inputs[1]);
  if (from.size() == 8 && to.size() == 8 && from > to)
    torvel::NoteHostWarning("the period starts on " + from + ", after its end on " + to +
                            "; the plug-in exports it as it stands");
}

// The scripted user: types the setup's texts, presses F2, F3 and F4 for the lists given, and
// closes with F12 or Esc.
uint16_t RunScripted(const ParsedTemplate& t, int32_t templateId, void* dialog,
                     const std::vector<torvel::DialogInput>& inputs, uint16_t accept,
                     uint16_t cancel, std::string* keyName) {
  for (std::size_t n = 0; n < inputs.size() && n < 4; ++n) {
    if (!g_dialog.inputs[n]) continue;
    std::string typed = g_dialog.inputs[n]->substr(0, inputs[n].maxLength);
    std::memcpy(inputs[n].field, typed.c_str(), typed.size() + 1);
  }

  const std::pair<uint16_t, bool> presses[] = {{kKeyF2, bool(g_dialog.warehouses)},
                                               {kKeyF3, bool(g_dialog.groups)},
                                               {kKeyF4, bool(g_dialog.excludeCategories)}};
  for (const auto& [key, pressed] : presses) {
    if (!pressed) continue;
    uint16_t item = 0;
    if (!torvel::ItemOfKey(t, key, &item))
      torvel::ServiceFault(zolt::kOrdinal_HostRunDialog,
          (std::string("the template has no item for ") + KeyName(key)).c_str());
    torvel::CallDialogEvent(dialog, g_dialog.runs, static_cast<int16_t>(item), kKeyPressedEvent);
  }
  RecordDialog(t, templateId, inputs);
  *keyName = g_dialog.cancel ? "Esc" : "F12";
  return g_dialog.cancel ? cancel : accept;
}

}  // namespace

extern "C" int32_t ZOLT_CDECL Torvel_HostRunDialog(void* dialog, const void* dialogTemplate,
                                                   int32_t templateId, void* data,
                                                   int32_t context) {
  if (!IsBuiltDialogObject(dialog)) torvel::ServiceFault(zolt::kOrdinal_HostRunDialog,
      "the dialog object is not built");
  if (!dialogTemplate || !data) torvel::ServiceFault(zolt::kOrdinal_HostRunDialog,
      "no template or no data record given");
  if (g_dialog.liveContexts.count(context) == 0)
    torvel::ServiceFault(zolt::kOrdinal_HostRunDialog,
        "the context value is not that of a live dialog context");
  ParsedTemplate t;
  std::string error;
  if (!torvel::ReadDialogTemplate(static_cast<const unsigned char*>(dialogTemplate), &t, &error))
    torvel::ServiceFault(zolt::kOrdinal_HostRunDialog, error.c_str());
  if (templateId != t.id)
    torvel::ServiceFault(zolt::kOrdinal_HostRunDialog,
        ("template identifier " + std::to_string(templateId) +
                                 " is not the dialog record's " + std::to_string(t.id)).c_str());
  uint16_t accept = 0, cancel = 0;
  if (!torvel::ItemOfKey(t, kKeyF12, &accept) || !torvel::ItemOfKey(t, kKeyEsc, &cancel))
    torvel::ServiceFault(zolt::kOrdinal_HostRunDialog,
        "the template has no F12 and Esc buttons to close it");
  ++g_dialog.runs;

  g_dialog.shownWarehouses = g_dialog.shownGroups = DialogState::Shown{};
  g_dialog.categoryItem = 0;
  g_dialog.running = true;
  torvel::CallDialogEvent(dialog, g_dialog.runs, kNoDialogItem, kDialogOpenedEvent);

  const std::vector<torvel::DialogInput> inputs = InputFields(t, data);
  std::string keyName;
  uint16_t result = 0;
  if (torvel::terminal::Interactive()) {
    torvel::InteractiveDialog run{&t, inputs, accept, cancel, {}, {}};
    run.pressKey = [&](uint16_t key) {
      uint16_t item = 0;
      if (!torvel::ItemOfKey(t, key, &item)) return false;
      torvel::CallDialogEvent(dialog, g_dialog.runs, static_cast<int16_t>(item), kKeyPressedEvent);
      return true;
    };
    run.view = [&](int focus) { return ViewOf(t, inputs, focus); };
    result = torvel::RunDialogAtTerminal(run, &keyName);
    RecordDialog(t, templateId, inputs);
  } else {
    result = RunScripted(t, templateId, dialog, inputs, accept, cancel, &keyName);
  }

  WarnOfBackwardPeriod(inputs);
  if (result == cancel) torvel::NoteCancelledDialog();
  torvel::RecordUserEvent("dialog-screen",
                          {torvel::TextField("title", t.title),
                           torvel::PlainField("text", torvel::DialogScreenText(ViewOf(t, inputs, -1)))});
  g_dialog.running = false;
  g_dialog.shownWarehouses = g_dialog.shownGroups = DialogState::Shown{};
  torvel::RecordUserEvent("dialog-result",
                          {torvel::TextField("title", t.title),
                           torvel::PlainField("key", keyName),
                           torvel::NumberField("result", result)});
  return result;
}

// ---- Pickers -----------------------------------------------------------------------------------

namespace {

// A person picks at the terminal: the data set's numbers of the kind, each with its chosen
// state. Returns false when the picker was left with Esc.
bool PickAtTerminal(torvel::PickerKind kind, const char* title, const std::function<bool(int32_t)>& chosen,
                    Pick* picked) {
  std::vector<torvel::terminal::PickEntry> entries;
  for (int32_t n : torvel::DataSetNumbers(kind)) entries.push_back({n, chosen(n)});
  if (!torvel::terminal::Pick(title, &entries)) return false;
  *picked = Pick{};
  for (const auto& e : entries)
    if (e.chosen) picked->numbers.insert(e.number);
  return true;
}

}  // namespace

// Told the event is their own item, the pickers show their list and store what the user picks,
// replacing the whole selection; a user who was given nothing to pick leaves it as it was. Told
// it is not theirs, they change nothing. While a dialog runs, each call tells the host which
// selection the picker's field shows.
extern "C" int32_t ZOLT_CDECL Torvel_HostPickWarehouses(int32_t item, int32_t, uint16_t* selection,
                                                        int32_t ownItem, int32_t, int32_t,
                                                        int32_t, int32_t) {
  if (!selection) torvel::ServiceFault(zolt::kOrdinal_HostPickWarehouses,
      "no selection array given");
  if (g_dialog.running) g_dialog.shownWarehouses = {item, selection, kWarehouseEntries};
  if (!ownItem) return 0;
  Pick pick;
  if (torvel::terminal::Interactive()) {
    if (!PickAtTerminal(torvel::PickerKind::kWarehouses, "Magazyny (warehouses)",
                        [&](int32_t n) { return n < kWarehouseEntries && selection[n] != 0; }, &pick))
      return 0;
  } else if (g_dialog.warehouses) {
    pick = *g_dialog.warehouses;
  } else {
    return 0;
  }
  StorePick(selection, kWarehouseEntries, pick);
  RecordPicker("warehouses", item, pick);
  return 1;
}

extern "C" int32_t ZOLT_CDECL Torvel_HostPickGroups(uint16_t* selection, int32_t item,
                                                    int32_t ownItem) {
  if (!selection) torvel::ServiceFault(zolt::kOrdinal_HostPickGroups, "no selection array given");
  if (g_dialog.running) g_dialog.shownGroups = {item, selection, kGroupEntries};
  if (!ownItem) return 0;
  Pick pick;
  if (torvel::terminal::Interactive()) {
    if (!PickAtTerminal(torvel::PickerKind::kGroups, "Grupy towarowe (product groups)",
                        [&](int32_t n) { return n < kGroupEntries && selection[n] != 0; }, &pick))
      return 0;
  } else if (g_dialog.groups) {
    pick = *g_dialog.groups;
  } else {
    return 0;
  }
  StorePick(selection, kGroupEntries, pick);
  RecordPicker("groups", item, pick);
  return 1;
}

// The category picker keeps its choice in the host; the event is its own when the event's item
// is the picker's item. At the terminal a person ticks the categories that take part; the
// others of the data set are left out.
extern "C" int32_t ZOLT_CDECL Torvel_HostPickCategories(int32_t item, int32_t, int32_t,
                                                        int32_t eventItem) {
  if (g_dialog.running) g_dialog.categoryItem = item;
  if (eventItem != item) return 0;
  Pick excluded;
  if (torvel::terminal::Interactive()) {
    Pick kept;
    if (!PickAtTerminal(torvel::PickerKind::kCategories, "Kategorie (categories)",
                        [](int32_t n) { return !g_dialog.excludedCategories.Has(n); }, &kept))
      return 0;
    for (int32_t n : torvel::DataSetNumbers(torvel::PickerKind::kCategories))
      if (!kept.Has(n)) excluded.numbers.insert(n);
  } else if (g_dialog.excludeCategories) {
    excluded = *g_dialog.excludeCategories;
  } else {
    return 0;
  }
  KeepExcludedCategories(excluded);
  RecordPicker("excluded categories", item, excluded);
  return 1;
}

// Redraws the dialog after a picker changed something; the reference host only counts it.
extern "C" void ZOLT_CDECL Torvel_HostRedrawDialog(int32_t, uint32_t, int32_t) {
  ++g_dialog.refreshes;
}

extern "C" int32_t ZOLT_CDECL Torvel_HostCategoryExcluded(int32_t category) {
  const std::vector<uint8_t>& flags = g_dialog.excludedFlags;
  if (category >= 0 && static_cast<std::size_t>(category) < flags.size()) return flags[std::size_t(category)];
  return g_dialog.excludedCategories.Has(category) ? 1 : 0;
}

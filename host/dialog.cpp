// The host's dialogs: the dialog context, the dialog service that runs a template on a dialog
// object, the three pickers its lines call, and the category choice the host keeps.
//
// Nobody sits at the reference host, so a dialog run is scripted by the setup: the four inputs
// get --from, --to, --symbol and --path in template order (an input not given keeps what the
// data record held), then F2, F3 and F4 are pressed for --warehouses, --groups and
// --exclude-categories, and the dialog closes with F12 (or Esc for --cancel). A key press is
// reported to the dialog object's event handler (virtual table entry 1) as event code 5 with the
// identifier of the item the key belongs to; the pickers, which the handler calls, then pick what
// the setup lists.
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/codepage.h"
#include "host/dialog_base.h"
#include "host/services.h"
#include "host/state.h"

using namespace zolt;

namespace {

constexpr int16_t kKeyPressedEvent = 5;
constexpr uint16_t kKeyF2 = 0x3C00, kKeyF3 = 0x3D00, kKeyF4 = 0x3E00, kKeyF12 = 0x8600,
                   kKeyEsc = 0x001B;
constexpr int32_t kWarehouseEntries = 100;
constexpr int32_t kGroupEntries = 451;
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
  // The category choice the host keeps (data set, then the F4 picker).
  Pick excludedCategories;
  std::set<int32_t> liveContexts;
  int32_t nextContext = 0;
  int32_t runs = 0;
  int32_t refreshes = 0;
} g_dialog;

const char* const kInputNames[4] = {"from", "to", "symbol", "path"};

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

std::string DescribePick(const Pick& pick) {
  if (pick.all) return "all";
  if (pick.numbers.empty()) return "none";
  std::string out;
  for (auto it = pick.numbers.begin(); it != pick.numbers.end();) {
    int32_t first = *it, last = first;
    for (++it; it != pick.numbers.end() && *it == last + 1; ++it) ++last;
    if (!out.empty()) out += ',';
    out += std::to_string(first);
    if (last != first) out += '-' + std::to_string(last);
  }
  return out;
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

bool TypedDate(const char* option, const char* typed, std::optional<std::string>* out,
               std::string* error) {
  out->reset();
  if (!typed) return true;
  std::string host;
  if (!torvel::TypedDateToHostDate(typed, &host)) {
    *error = std::string(option) + ": '" + typed + "' is not a date YYYY-MM-DD";
    return false;
  }
  *out = host;
  return true;
}

// ---- The dialog context ------------------------------------------------------------------------

constexpr uint32_t kContextMagic = 0x58544344;  // "DCTX"
constexpr int32_t kContextValueBase = 0x43540000;

constexpr unsigned char kContextTailByte = 0x5A;

// The context fills the whole storage the contract reserves, its tail with a pattern that must
// still stand when it is destroyed: storage smaller than the contract says is overrun at once
// (and found by the sanitizers), a stray write into the tail is found on destruction.
struct ContextObject {
  const void* const* vtable;
  void* owner;
  int32_t value;
  uint32_t magic;
  unsigned char tail[kDialogContextSize - 16];
  ContextObject(const void* const* t, void* o, int32_t v, uint32_t m)
      : vtable(t), owner(o), value(v), magic(m) {
    std::memset(tail, kContextTailByte, sizeof tail);
  }
  bool TailStands() const {
    for (unsigned char b : tail)
      if (b != kContextTailByte) return false;
    return true;
  }
};
static_assert(sizeof(ContextObject) == kDialogContextSize, "the context uses all of its storage");

void ZOLT_THISCALL ContextEntry0(void*) {
  torvel::ServiceFault(20972, "the dialog context's entry 0 is not for plug-ins; use HostDialogContextDestroy");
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

// ---- Templates ---------------------------------------------------------------------------------

struct TemplateItem {
  uint16_t kind = 0, id = 0, flags = 0, key = 0;
  std::string text;
  uint16_t maxLength = 0;
  bool date = false;
};

struct ParsedTemplate {
  uint16_t id = 0;
  std::string title;
  std::vector<TemplateItem> items;
};

constexpr uint32_t kTemplateFollowing = 601;
constexpr uint16_t kRecordsFollowing = 597;
constexpr uint16_t kTemplateItems = 16;
constexpr std::size_t kTemplateSize = kTemplateFollowing + 4;
constexpr std::size_t kInputRecordSize = 43;

class TemplateReader {
 public:
  explicit TemplateReader(const unsigned char* bytes) : t_(bytes) {}

  // Checks the whole template; never reads past the size its header gives, and reads the rest
  // only once the header is the expected one.
  bool Parse(ParsedTemplate* out, std::string* error) {
    error_ = error;
    uint32_t following = U32(0);
    if (following != kTemplateFollowing)
      return Fail(0, "the header says " + std::to_string(following) + " bytes follow, expected 601");
    if (U16(4) != kRecordsFollowing)
      return Fail(4, "the header says " + std::to_string(U16(4)) + " bytes follow the second field, expected 597");
    if (U16(6) != kTemplateItems)
      return Fail(6, "the header counts " + std::to_string(U16(6)) + " items, expected 16");
    std::size_t at = 8;
    TemplateItem dialog;
    if (!Need(at, 20, "dialog record") || !PlainRecord(&at, &dialog, "dialog record")) return false;
    if (dialog.kind != 0xFFFF) return Fail(8, "the first record is not a dialog record (kind 0xFFFF)");
    out->id = dialog.id;
    out->title = dialog.text;
    for (int n = 1; n <= kTemplateItems; ++n) {
      std::string what = "item " + std::to_string(n);
      if (!Need(at, 2, what)) return false;
      TemplateItem item;
      uint16_t kind = U16(at);
      if (kind == 5) {
        if (!InputRecord(&at, &item, what)) return false;
      } else if (kind == 0 || kind == 3) {
        if (!Need(at, 20, what) || !PlainRecord(&at, &item, what)) return false;
      } else {
        return Fail(at, what + ": kind " + std::to_string(kind) + " is not 0, 3 or 5");
      }
      out->items.push_back(item);
    }
    if (at != kTemplateSize)
      return Fail(at, "the records end at byte " + std::to_string(at) + ", the header says 605");
    return true;
  }

 private:
  uint16_t U16(std::size_t at) const { return uint16_t(t_[at] | (t_[at + 1] << 8)); }
  uint32_t U32(std::size_t at) const { return U16(at) | (uint32_t(U16(at + 2)) << 16); }
  bool Fail(std::size_t at, const std::string& what) {
    *error_ = "template, byte " + std::to_string(at) + ": " + what;
    return false;
  }
  bool Need(std::size_t at, std::size_t n, const std::string& what) {
    if (at + n <= kTemplateSize) return true;
    return Fail(at, what + " runs past the template's end");
  }
  bool PlainRecord(std::size_t* at, TemplateItem* item, const std::string& what) {
    std::size_t start = *at;
    item->kind = U16(start), item->id = U16(start + 2);
    item->flags = U16(start + 4), item->key = U16(start + 6);
    if (U32(start + 16) != 0) return Fail(start + 16, what + ": bytes 16 to 19 must be zero");
    std::size_t end = start + 20;
    while (end < kTemplateSize && t_[end] != 0) ++end;
    if (end >= kTemplateSize) return Fail(start, what + ": its text is not terminated within the template");
    item->text.assign(reinterpret_cast<const char*>(t_ + start + 20), end - start - 20);
    *at = end + 1;
    return true;
  }
  bool InputRecord(std::size_t* at, TemplateItem* item, const std::string& what) {
    std::size_t s = *at;
    if (!Need(s, kInputRecordSize, what)) return false;
    std::string input = what + " (input line)";
    if (U16(s + 2) != 38 || U16(s + 4) != 5) return Fail(s + 2, input + ": bytes 2 to 5 must be 38 and 5");
    for (std::size_t i = 20; i < 32; ++i)
      if (t_[s + i] != 0) return Fail(s + i, input + ": bytes 20 to 31 must be zero");
    uint16_t maxLength = U16(s + 32);
    if (maxLength == 0 || U16(s + 38) != maxLength)
      return Fail(s + 32, input + ": the two maximum lengths must agree and not be 0");
    if (t_[s + 34] != 8) return Fail(s + 34, input + ": byte 34 must be 8");
    bool date = t_[s + 35] == 2 && U16(s + 36) == 2;
    if (!date && !(t_[s + 35] == 0 && U16(s + 36) == 0))
      return Fail(s + 35, input + ": bytes 35 to 37 must mark a date (2, 2) or a text (0, 0)");
    if (U16(s + 40) != 1 || t_[s + 42] != 0)
      return Fail(s + 40, input + ": bytes 40 to 42 must be 1 and an empty text");
    item->kind = 5, item->id = U16(s + 6), item->flags = U16(s + 8), item->key = U16(s + 10);
    item->maxLength = maxLength;
    item->date = date;
    *at = s + kInputRecordSize;
    return true;
  }

  const unsigned char* t_;
  std::string* error_ = nullptr;
};

// The identifier of the button or field a key belongs to.
bool ItemOfKey(const ParsedTemplate& t, uint16_t key, uint16_t* id) {
  for (const TemplateItem& item : t.items)
    if (item.kind == 0 && item.key == key) {
      *id = item.id;
      return true;
    }
  return false;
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
  return TypedDate("--from", setup.from, &g_dialog.inputs[0], error) &&
         TypedDate("--to", setup.to, &g_dialog.inputs[1], error) &&
         TypedText("--symbol", setup.symbol, kSymbolInputLength, &g_dialog.inputs[2], error) &&
         TypedText("--path", setup.path, kPathInputLength, &g_dialog.inputs[3], error) &&
         ParseList("--warehouses", setup.warehouses, kWarehouseEntries - 1, &g_dialog.warehouses, error) &&
         ParseList("--groups", setup.groups, kGroupEntries - 1, &g_dialog.groups, error) &&
         ParseList("--exclude-categories", setup.excludeCategories, kLargestCategory,
                   &g_dialog.excludeCategories, error);
}

void SetExcludedCategories(const std::vector<int32_t>& categories) {
  g_dialog.excludedCategories = Pick{};
  g_dialog.excludedCategories.numbers.insert(categories.begin(), categories.end());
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
  torvel::ServiceFault(20936, "HostDialogResources is a data object: only its address is used");
}

extern "C" void* ZOLT_CDECL Torvel_HostDialogContextCreate(void* storage, void* owner,
                                                           const void* resources) {
  if (!storage) torvel::ServiceFault(20972, "no storage for the dialog context");
  if (resources != reinterpret_cast<const void*>(&Torvel_HostDialogResources))
    torvel::ServiceFault(20972, "resources must be the address of HostDialogResources (20936)");
  if (!IsBuiltDialogObject(owner))
    torvel::ServiceFault(20972, "the owner is not a built dialog object");
  int32_t value = kContextValueBase + (++g_dialog.nextContext & 0xFFFF);
  *static_cast<ContextObject*>(storage) = ContextObject{kContextVtable, owner, value, kContextMagic};
  g_dialog.liveContexts.insert(value);
  return storage;
}

extern "C" void ZOLT_CDECL Torvel_HostDialogContextDestroy(void* context) {
  auto* c = static_cast<ContextObject*>(context);
  if (!c || c->magic != kContextMagic || g_dialog.liveContexts.erase(c->value) == 0)
    torvel::ServiceFault(20973, "not a dialog context HostDialogContextCreate built, or one already destroyed");
  if (!c->TailStands()) torvel::ServiceFault(20973, "the dialog context's storage was overwritten");
  *c = ContextObject{nullptr, nullptr, 0, 0};
}

// ---- The dialog service ------------------------------------------------------------------------

extern "C" int32_t ZOLT_CDECL Torvel_HostRunDialog(void* dialog, const void* dialogTemplate,
                                                   int32_t templateId, void* data,
                                                   int32_t context) {
  if (!IsBuiltDialogObject(dialog)) torvel::ServiceFault(24007, "the dialog object is not built");
  if (!dialogTemplate || !data) torvel::ServiceFault(24007, "no template or no data record given");
  if (g_dialog.liveContexts.count(context) == 0)
    torvel::ServiceFault(24007, "the context value is not that of a live dialog context");
  ParsedTemplate t;
  std::string error;
  if (!TemplateReader(static_cast<const unsigned char*>(dialogTemplate)).Parse(&t, &error))
    torvel::ServiceFault(24007, error.c_str());
  if (templateId != t.id)
    torvel::ServiceFault(24007, ("template identifier " + std::to_string(templateId) +
                                 " is not the dialog record's " + std::to_string(t.id)).c_str());
  uint16_t accept = 0, cancel = 0;
  if (!ItemOfKey(t, kKeyF12, &accept) || !ItemOfKey(t, kKeyEsc, &cancel))
    torvel::ServiceFault(24007, "the template has no F12 and Esc buttons to close it");
  ++g_dialog.runs;

  // The inputs edit the data record's text fields in template order, each maxLength + 1 wide.
  std::vector<torvel::EventField> fields{torvel::NumberField("template", templateId),
                                         torvel::TextField("title", t.title)};
  char* field = static_cast<char*>(data);
  int input = 0;
  for (const TemplateItem& item : t.items) {
    if (item.kind != 5) continue;
    if (input < 4 && g_dialog.inputs[input]) {
      std::string typed = g_dialog.inputs[input]->substr(0, item.maxLength);
      std::memcpy(field, typed.c_str(), typed.size() + 1);
    }
    std::size_t length = strnlen(field, item.maxLength + 1u);
    fields.push_back(torvel::TextField(input < 4 ? kInputNames[input] : "input",
                                       std::string(field, length)));
    field += item.maxLength + 1;
    ++input;
  }
  torvel::RecordUserEvent("dialog", fields);

  const std::pair<uint16_t, bool> presses[] = {{kKeyF2, bool(g_dialog.warehouses)},
                                               {kKeyF3, bool(g_dialog.groups)},
                                               {kKeyF4, bool(g_dialog.excludeCategories)}};
  for (const auto& [key, pressed] : presses) {
    if (!pressed) continue;
    uint16_t item = 0;
    if (!ItemOfKey(t, key, &item))
      torvel::ServiceFault(24007, (std::string("the template has no item for ") + KeyName(key)).c_str());
    torvel::CallDialogEvent(dialog, static_cast<int16_t>(item), kKeyPressedEvent);
  }

  const uint16_t result = g_dialog.cancel ? cancel : accept;
  torvel::RecordUserEvent("dialog-result",
                          {torvel::TextField("title", t.title),
                           torvel::PlainField("key", g_dialog.cancel ? "Esc" : "F12"),
                           torvel::NumberField("result", result)});
  return result;
}

// ---- Pickers -----------------------------------------------------------------------------------

// Told the event is their own item, the pickers show their list and store what the user picks,
// replacing the whole selection; a user who was given nothing to pick leaves it as it was. Told
// it is not theirs, they change nothing.
extern "C" int32_t ZOLT_CDECL Torvel_HostPickWarehouses(int32_t item, int32_t, uint16_t* selection,
                                                        int32_t ownItem, int32_t, int32_t,
                                                        int32_t, int32_t) {
  if (!selection) torvel::ServiceFault(52084, "no selection array given");
  if (!ownItem || !g_dialog.warehouses) return 0;
  StorePick(selection, kWarehouseEntries, *g_dialog.warehouses);
  RecordPicker("warehouses", item, *g_dialog.warehouses);
  return 1;
}

extern "C" int32_t ZOLT_CDECL Torvel_HostPickGroups(uint16_t* selection, int32_t item,
                                                    int32_t ownItem) {
  if (!selection) torvel::ServiceFault(52083, "no selection array given");
  if (!ownItem || !g_dialog.groups) return 0;
  StorePick(selection, kGroupEntries, *g_dialog.groups);
  RecordPicker("groups", item, *g_dialog.groups);
  return 1;
}

// The category picker keeps its choice in the host; the event is its own when the event's item
// is the picker's item.
extern "C" int32_t ZOLT_CDECL Torvel_HostPickCategories(int32_t item, int32_t, int32_t,
                                                        int32_t eventItem) {
  if (eventItem != item || !g_dialog.excludeCategories) return 0;
  g_dialog.excludedCategories = *g_dialog.excludeCategories;
  RecordPicker("excluded categories", item, *g_dialog.excludeCategories);
  return 1;
}

// Redraws the dialog after a picker changed something; the reference host only counts it.
extern "C" void ZOLT_CDECL Torvel_HostService52034(int32_t, uint32_t, int32_t) {
  ++g_dialog.refreshes;
}

extern "C" int32_t ZOLT_CDECL Torvel_HostCategoryExcluded(int32_t category) {
  return g_dialog.excludedCategories.Has(category) ? 1 : 0;
}

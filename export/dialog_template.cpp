// The options dialog template, written as a table of its dialog record and its 16 items and
// turned into the host's byte layout at compile time.
//
// Layout (16-bit numbers little-endian, records packed one after the other):
//   header: u32 bytes that follow it, u16 bytes that follow the next field, u16 item count;
//   dialog, field (kind 0) and label (kind 3) record: kind, identifier, flags, key, column, row,
//     width, height, u32 zero, NUL-terminated text;
//   input (kind 5) record, 43 bytes: kind, 38, 5, identifier, flags, key, column, row, width,
//     height, 12 zero bytes, maximum length, u8 8, u8 and u16 date marker (2) or 0, maximum
//     length again, 1, empty text.
// Texts are Mazovia with the host's markup: ~X~ marks a hotkey letter, 0x02 or 0x05 opens a
// marked stretch and 0x01 closes it.
#include "export/dialog_template.h"

#include "contract/export_options.h"
#include "contract/keys.h"
#include "contract/mazovia.h"

namespace zolt {

// Not constexpr, and never defined: reaching it stops the compilation, and the message names it.
void TemplateWriterMissedBytes();

namespace {

constexpr uint16_t kDialogKind = 0xFFFF, kFieldKind = 0, kLabelKind = 3, kInputKind = 5;
constexpr uint16_t kNoId = 0xFFFF;
constexpr uint16_t kInputFlags = 0x0400, kPickerFlags = 0x0180;
constexpr std::size_t kInputRecordSize = 43;


struct Record {
  uint16_t kind, id, flags, key, column, row, width, height;
  const char* text;    // dialog, field and label records
  uint16_t maxLength;  // input records
  bool date;           // input records
};

constexpr Record Dialog(uint16_t id, uint16_t width, uint16_t height, const char* title) {
  return {kDialogKind, id, 0, 0, 0, 0, width, height, title, 0, false};
}
constexpr Record Label(uint16_t id, uint16_t key, uint16_t column, uint16_t row, uint16_t width,
                       const char* text) {
  return {kLabelKind, id, 0, key, column, row, width, 1, text, 0, false};
}
constexpr Record Field(uint16_t id, uint16_t flags, uint16_t key, uint16_t column, uint16_t row,
                       uint16_t width, const char* text) {
  return {kFieldKind, id, flags, key, column, row, width, 1, text, 0, false};
}
constexpr Record DateInput(uint16_t column, uint16_t row, uint16_t width, uint16_t maxLength) {
  return {kInputKind, kNoId, kInputFlags, 0, column, row, width, 1, nullptr, maxLength, true};
}
constexpr Record TextInput(uint16_t id, uint16_t column, uint16_t row, uint16_t width,
                           uint16_t maxLength) {
  return {kInputKind, id, kInputFlags, 0, column, row, width, 1, nullptr, maxLength, false};
}

constexpr auto kTitle = mazovia::Encode("Nasze dane do wysyłki");
constexpr auto kFromLabel = mazovia::Encode("Okres ~O~d:");
constexpr auto kToLabel = mazovia::Encode("Okres ~D~o:");
constexpr auto kWarehousesLabel = mazovia::Encode("\x02" "F2\x01 Z magazynów źr.");
constexpr auto kGroupsLabel = mazovia::Encode("\x02" "F3\x01 Z grup towarow.");
constexpr auto kCategoriesLabel = mazovia::Encode("\x02" "F4\x01 Z kategorii");
constexpr auto kSymbolLabel = mazovia::Encode("\x02" "F5\x01 Nasz symbol:");
constexpr auto kPathLabel = mazovia::Encode("\x02" "F6\x01 Ścieżka:");
constexpr auto kOkButton = mazovia::Encode("\x05" "F12\x01 OK");
constexpr auto kCancelButton = mazovia::Encode("\x05" "ESC\x01 Anuluj");
constexpr auto kPickerText = mazovia::Encode(" ");  // the pickers show the selection

constexpr Record kDialogRecord = Dialog(uint16_t(kOptionsDialogId), 55, 15, kTitle.c_str());

// The four inputs edit, in this order, DateFrom, DateTo, OurSymbol and OutputPath.
constexpr Record kItems[kOptionsDialogItems] = {
    //     identifier        key   col row width  text
    Label(kNoId,             'O',   3,  2,  9,    kFromLabel.c_str()),        //  1
    DateInput(                     13,  2, 13,    8),                         //  2 DateFrom
    Label(kNoId,             'D',  27,  2,  9,    kToLabel.c_str()),          //  3
    DateInput(                     37,  2, 13,    8),                         //  4 DateTo
    Label(kKeyF2,            0,     3,  4, 20,    kWarehousesLabel.c_str()),  //  5
    Field(kWarehouseItem, kPickerFlags, kKeyF2, 23, 4, 29, kPickerText.c_str()), //  6 warehouses
    Label(kKeyF3,            0,     3,  5, 20,    kGroupsLabel.c_str()),      //  7
    Field(kGroupItem,    kPickerFlags, kKeyF3, 23, 5, 29, kPickerText.c_str()), //  8 groups
    Label(kKeyF4,            0,     3,  6, 20,    kCategoriesLabel.c_str()),  //  9
    Field(kCategoryItem, kPickerFlags, kKeyF4, 23, 6, 29, kPickerText.c_str()), // 10 categories
    Label(kKeyF5,            0,     3,  8, 19,    kSymbolLabel.c_str()),      // 11
    TextInput(16668,               23,  8, 29,    20),                        // 12 OurSymbol
    Label(kKeyF6,            0,     3, 10, 16,    kPathLabel.c_str()),        // 13
    TextInput(kNoId,               23, 10, 29,    200),                       // 14 OutputPath
    Field(kAcceptItem,   0,         kKeyF12, 10, 12, 15, kOkButton.c_str()),    // 15
    Field(kCancelItem,   0,         kKeyEsc, 29, 12, 15, kCancelButton.c_str()), // 16
};

constexpr std::size_t TextLength(const char* text) {
  std::size_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

constexpr std::size_t RecordSize(const Record& r) {
  return r.kind == kInputKind ? kInputRecordSize : 20 + TextLength(r.text) + 1;
}

constexpr std::size_t TemplateSize() {
  std::size_t size = 8 + RecordSize(kDialogRecord);
  for (const Record& item : kItems) size += RecordSize(item);
  return size;
}

static_assert(TemplateSize() == kOptionsDialogTemplateSize, "the host expects 605 bytes");

// Each input is exactly as wide as the options field it edits, less its terminator.
constexpr bool InputsMatchTheOptionsFields() {
  constexpr std::size_t kFieldSizes[] = {sizeof(ExportOptions::DateFrom),
                                         sizeof(ExportOptions::DateTo),
                                         sizeof(ExportOptions::OurSymbol),
                                         sizeof(ExportOptions::OutputPath)};
  std::size_t input = 0;
  for (const Record& item : kItems) {
    if (item.kind != kInputKind) continue;
    if (input >= 4 || item.maxLength + 1u != kFieldSizes[input]) return false;
    ++input;
  }
  return input == 4;
}
static_assert(InputsMatchTheOptionsFields(), "inputs and options fields must agree in order and width");

class Writer {
 public:
  constexpr explicit Writer(std::array<unsigned char, kOptionsDialogTemplateSize>& out)
      : out_(out) {}
  constexpr void U8(unsigned v) { out_[at_++] = static_cast<unsigned char>(v); }
  constexpr void U16(unsigned v) { U8(v & 0xFF), U8((v >> 8) & 0xFF); }
  constexpr void U32(uint32_t v) { U16(v & 0xFFFF), U16(v >> 16); }
  constexpr void Zeros(std::size_t n) { while (n--) U8(0); }
  constexpr void Text(const char* text) {
    for (std::size_t i = 0; text[i]; ++i) U8(static_cast<unsigned char>(text[i]));
    U8(0);
  }
  constexpr void Put(const Record& r) {
    if (r.kind == kInputKind) {
      U16(r.kind), U16(38), U16(5), U16(r.id), U16(r.flags), U16(r.key);
      U16(r.column), U16(r.row), U16(r.width), U16(r.height);
      Zeros(12);
      U16(r.maxLength), U8(8), U8(r.date ? 2 : 0), U16(r.date ? 2 : 0), U16(r.maxLength), U16(1);
      U8(0);
      return;
    }
    U16(r.kind), U16(r.id), U16(r.flags), U16(r.key);
    U16(r.column), U16(r.row), U16(r.width), U16(r.height);
    U32(0);
    Text(r.text);
  }
  constexpr std::size_t Written() const { return at_; }

 private:
  std::array<unsigned char, kOptionsDialogTemplateSize>& out_;
  std::size_t at_ = 0;
};

constexpr std::array<unsigned char, kOptionsDialogTemplateSize> BuildTemplate() {
  std::array<unsigned char, kOptionsDialogTemplateSize> out{};
  Writer w(out);
  w.U32(kOptionsDialogTemplateSize - 4);
  w.U16(kOptionsDialogTemplateSize - 8);
  w.U16(kOptionsDialogItems);
  w.Put(kDialogRecord);
  for (const Record& item : kItems) w.Put(item);
  if (w.Written() != kOptionsDialogTemplateSize) TemplateWriterMissedBytes();
  return out;
}

}  // namespace

constexpr std::array<unsigned char, kOptionsDialogTemplateSize> OptionsDialogTemplate =
    BuildTemplate();

static_assert(OptionsDialogTemplate[0] == 601 % 256 && OptionsDialogTemplate[1] == 601 / 256 &&
                  OptionsDialogTemplate[4] == 597 % 256 && OptionsDialogTemplate[5] == 597 / 256 &&
                  OptionsDialogTemplate[6] == kOptionsDialogItems,
              "header: 601, 597, 16");

}  // namespace zolt

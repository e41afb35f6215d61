// The host's reading of a dialog template: the checks the dialog service makes before it runs a
// template, and the records it then works from (kinds, identifiers, keys, positions, texts and
// input widths), taken from the template's bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace torvel {

struct TemplateItem {
  uint16_t kind = 0, id = 0, flags = 0, key = 0;
  uint16_t column = 0, row = 0, width = 0, height = 0;
  std::string text;  // Mazovia with the display markup, as the template holds it
  uint16_t maxLength = 0;  // inputs
  bool date = false;       // inputs
};

struct ParsedTemplate {
  uint16_t id = 0;
  uint16_t width = 0, height = 0;
  std::string title;
  std::vector<TemplateItem> items;
};

constexpr uint16_t kDialogRecordKind = 0xFFFF;
constexpr uint16_t kFieldKind = 0, kLabelKind = 3, kInputKind = 5;

// Reads and checks a template; never reads past the size its header gives, and reads the rest
// only once the header is the expected one. On a fault: false, "template, byte N: ..." in *error.
bool ReadDialogTemplate(const unsigned char* bytes, ParsedTemplate* out, std::string* error);

// The identifier of the button or field (kind 0) a key belongs to.
bool ItemOfKey(const ParsedTemplate& t, uint16_t key, uint16_t* id);

}  // namespace torvel

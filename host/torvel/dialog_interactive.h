// A dialog run with a person at the terminal (zolt-host --interactive): the inputs are edited as
// typed, the function keys of the template's lines reach the dialog object's event handler, and
// the pickers list what the data set holds.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/screen/dialog_screen.h"
#include "host/screen/dialog_template_reader.h"

namespace torvel {

// One input's text field in the data record: maxLength characters and a NUL. A date input holds
// a host date and nothing else: what is typed there reaches the field only as a date.
struct DialogInput {
  char* field;
  uint16_t maxLength;
  bool date = false;
};

struct InteractiveDialog {
  const ParsedTemplate* dialog;
  std::vector<DialogInput> inputs;
  uint16_t accept, cancel;                    // identifiers of the F12 and Esc items
  // A key that belongs to a field or button: tell the event handler; false when none has it.
  std::function<bool(uint16_t key)> pressKey;
  std::function<DialogView(int focus)> view;   // the dialog as it stands now
};

// Runs the dialog until F12 or Enter (accept) or Esc (cancel); returns the identifier of the
// closing item and names its key in *keyName.
uint16_t RunDialogAtTerminal(const InteractiveDialog& run, std::string* keyName);

enum class PickerKind { kWarehouses, kGroups, kCategories };

// The numbers of this kind the data set holds (products' and lines' warehouses, lines' groups
// and categories), ascending.
std::vector<int32_t> DataSetNumbers(PickerKind kind);

}  // namespace torvel

// A dialog drawn from its template as a screen of character cells: the frame of the dialog's
// width and height with its title, every item at its column and row, labels and buttons with
// their marks, each input at its width holding its text, and the selections of the picker fields.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "host/screen/dialog_template_reader.h"
#include "host/screen/screen_text.h"

namespace torvel {

struct DialogView {
  const ParsedTemplate* dialog = nullptr;
  std::vector<std::string> inputs;            // Mazovia, one per input in template order
  std::map<uint16_t, std::string> fieldTexts;  // UTF-8 shown in a field instead of its text
  int focus = -1;                              // the input with the cursor, -1 none
};

// The marks of labels and buttons stay on their cells, so every text keeps its width.
screen::Grid DrawDialog(const DialogView& view);

// Where the cursor of the focused input stands on the grid (column, row); false without focus.
bool DialogCursor(const DialogView& view, int* column, int* row);

// The text screen: one line per row of the dialog, the marks as terminal attributes.
std::string DialogScreenText(const DialogView& view);

}  // namespace torvel

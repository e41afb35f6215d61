// The terminal front end of zolt-host --interactive (native build, ncurses): a person answers the
// dialogs, pickers and boxes at the terminal. The screen is taken only while a dialog or a box
// is up, on the process's terminal (/dev/tty), so standard output and standard error may go
// elsewhere; between them the terminal is left as it was.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/screen/event_field.h"
#include "host/screen/screen_text.h"

namespace torvel::terminal {

// Refused with a message naming --interactive where the build has no terminal front end.
// interactive: --interactive was given.
bool Configure(bool interactive, std::string* error);
bool Interactive();
void Finish();

enum class KeyKind { kHostKey, kCharacter, kBackspace, kNext, kPrevious, kEnter, kRefused, kOther };
struct Key {
  KeyKind kind = KeyKind::kOther;
  uint16_t hostKey = 0;  // kHostKey: the PC keyboard code (F2 0x3C00, F12 0x8600, Esc 0x001B)
  char mazovia = 0;      // kCharacter: the typed character in Mazovia
  std::string why;       // kRefused: a typed character the host cannot take, and why (one line)
};

// Shows a dialog's cells with a help line under it and the cursor at (column, row) of the grid
// (none when column < 0), then waits for a key.
Key ShowAndRead(const screen::Grid& grid, int column, int row, const std::string& help);
// The dialog has closed: the terminal goes back to what it was.
void EndDialog();

struct PickEntry {
  int32_t number;
  bool chosen;
};
// A picker over the dialog: arrows move, space toggles, Enter or F12 keeps the choice (true),
// Esc leaves it as it was (false).
bool Pick(const std::string& title, std::vector<PickEntry>* entries);

// Notice boxes, message boxes and alerts as boxes, their markup rendered; waits for Enter.
void ShowEvent(const char* kind, const std::vector<EventField>& fields);

}  // namespace torvel::terminal

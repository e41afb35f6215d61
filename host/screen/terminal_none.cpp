// The Windows build has no terminal front end: --interactive is refused, and nothing is shown.
#include "host/screen/terminal.h"

namespace torvel::terminal {

bool Configure(bool interactive, std::string* error) {
  if (!interactive) return true;
  *error = "--interactive: the Windows build has no terminal front end; use the native build";
  return false;
}
bool Interactive() { return false; }
void Finish() {}
Key ShowAndRead(const screen::Grid&, int, int, const std::string&) { return {}; }
void EndDialog() {}
bool Pick(const std::string&, std::vector<PickEntry>*) { return false; }
void ShowEvent(const char*, const std::vector<EventField>&) {}

}  // namespace torvel::terminal

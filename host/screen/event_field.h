// One field of an event a user sees (a notice, a message box, a dialog run, a picker call): its
// name and its text or number. TORVEL records the events (printed, and in the transcript); the
// terminal front end shows the boxes among them.
#pragma once

#include <cstdint>
#include <string>

namespace torvel {

// A text field holds Mazovia text (isMazovia) or UTF-8, and is shown in UTF-8.
struct EventField {
  const char* name;
  std::string text;       // used when isNumber is false
  int64_t number = 0;
  bool isNumber = false;
  bool isMazovia = false;
};

}  // namespace torvel

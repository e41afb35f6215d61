// The event codes the host's dialog service passes to a dialog object's OnDialogEvent, and the
// value with which the object asks the host to show its items anew.
#pragma once

#include <cstdint>

namespace zolt {

constexpr int16_t kDialogOpenedEvent = -2;   // the dialog was opened, or must be shown anew
constexpr int16_t kPickCategoriesEvent = 2;  // the category picker's own event
constexpr int16_t kKeyPressedEvent = 5;      // a key was pressed on an item
constexpr int16_t kNoDialogItem = -1;        // the item of an event that belongs to no item

}  // namespace zolt

// PC keyboard codes as the host's dialogs know them: a function key's scan code in the high
// byte, a character key's code in the low byte. A dialog template names each item's key with
// them, and the host reports the key that was pressed with them.
#pragma once

#include <cstdint>

namespace zolt {

constexpr uint16_t kKeyF2 = 0x3C00;
constexpr uint16_t kKeyF3 = 0x3D00;
constexpr uint16_t kKeyF4 = 0x3E00;
constexpr uint16_t kKeyF5 = 0x3F00;
constexpr uint16_t kKeyF6 = 0x4000;
constexpr uint16_t kKeyF12 = 0x8600;
constexpr uint16_t kKeyEsc = 0x001B;

}  // namespace zolt

// The options dialog as the host's dialog service reads it: template 20042, a constant block of
// 605 bytes built at compile time from the readable table in dialog_template.cpp.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace zolt {

constexpr int32_t kOptionsDialogId = 20042;
constexpr std::size_t kOptionsDialogTemplateSize = 605;
constexpr int kOptionsDialogItems = 16;

// Items the event handler and the run know by identifier.
constexpr int16_t kWarehouseItem = 17166;  // F2 line: the warehouse picker
constexpr int16_t kGroupItem = 17167;      // F3 line: the group picker
constexpr int16_t kCategoryItem = 17168;   // F4 line: the category picker
constexpr uint16_t kAcceptItem = 20481;    // F12 OK: also the result of an accepted dialog
constexpr uint16_t kCancelItem = 20482;    // Esc Anuluj

extern const std::array<unsigned char, kOptionsDialogTemplateSize> OptionsDialogTemplate;

}  // namespace zolt

// The code page numbers of the host's text conversion (HostConvertText).
#pragma once

#include <cstdint>

namespace zolt {

constexpr int32_t kCodePageMazovia = 1;      // every text the host and the plug-in hold
constexpr int32_t kCodePageWindows1250 = 3;  // the export files and the export log

}  // namespace zolt

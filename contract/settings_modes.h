// The modes of the host's settings store (HostProfileV) and its two results.
#pragma once

#include <cstdint>

namespace zolt {

constexpr int32_t kSettingsRead = 1;
constexpr int32_t kSettingsWrite = 2;
constexpr int16_t kSettingsDone = 0;
constexpr int16_t kSettingsFailed = 1;

}  // namespace zolt

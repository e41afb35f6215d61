// Fixed arguments of host services: values the host expects exactly as they are, named once.
#pragma once

#include <cstdint>

namespace zolt {

// The host mode flag that the plug-in holds for the length of a run (HostGetModeFlags,
// HostSetModeFlag); the dialog redraw (HostRedrawDialog) is given the same mask.
constexpr uint32_t kRunModeFlag = 0x8000;

// HostFileOpen(ref, name, mode, kFileOpenShare, kFileOpenFlags, kFileOpenNoTemplate, 0, 0, 0, 0).
constexpr int32_t kFileOpenShare = 64;
constexpr int32_t kFileOpenFlags = 0;
constexpr int32_t kFileOpenNoTemplate = -1;

// HostMessageBox's style: one OK button.
constexpr int32_t kMessageBoxOk = 1;

// The record argument of HostReadRecord, HostReadCustomer and HostReadProduct: the record that
// the table's key names.
constexpr int32_t kKeyedRecord = -1;

}  // namespace zolt

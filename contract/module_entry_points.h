// The plug-in's side of the contract: the four entry points the host finds by ordinal in
// ExportZOLT.dll, their types, and what they exchange (the name buffer, the menu command).
// The plug-in defines them (shell/load_hooks.cpp, ExportZOLT.def); a host calls them.
#pragma once

#include <cstdint>

#include "contract/host_services.h"

namespace zolt {

// 30001: initialise. Given the host callback and a buffer of kNameBufferSize bytes for the
// plug-in's name; 0 = fits this host, -1 = cannot work with it. A null callback is the goodbye.
constexpr uint16_t kEntryInitializeOrdinal = 30001;
using EntryInitialize_fn = int32_t(ZOLT_CDECL*)(HostCallback callback, char* nameBuffer);

// 30008: activate. Flag 0 registers the menu command, any other flag runs the diagnostics.
constexpr uint16_t kEntryActivateOrdinal = 30008;
using EntryActivate_fn = int32_t(ZOLT_CDECL*)(int32_t flag);

// 30009: idle.
constexpr uint16_t kEntryIdleOrdinal = 30009;
using EntryIdle_fn = int32_t(ZOLT_CDECL*)();

// 30010: the plug-in's signature word.
constexpr uint16_t kEntrySignatureOrdinal = 30010;
using EntrySignature_fn = uint32_t(ZOLT_CDECL*)(int32_t ignored);

// The buffer the host hands to entry point 30001 for the plug-in's name (18 characters and the
// terminator).
constexpr int kNameBufferSize = 19;

// The menu command the plug-in registers (CommandRegistration::command).
constexpr uint16_t kCommandNumber = 31020;

}  // namespace zolt

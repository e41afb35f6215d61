// Module-wide state of the plug-in shell: who the plug-in is, where its host is, and what the
// load-time binding found. Set at load, lives as long as the library, never freed.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "contract/host_services.h"
#include "contract/module_entry_points.h"

namespace zolt {

constexpr int kModulePathSize = 300;
constexpr int kMissingOrdinalsKept = 8;

extern platform::ModuleHandle OwnInstance;
extern char ModulePath[kModulePathSize];
extern const char* ModuleBaseName;      // points into ModulePath, never null
extern platform::ModuleHandle HostModule;
extern HostCallback CurrentHostCallback;

// Set by a 30001 that accepted the host (a callback given and every check passed), cleared by one
// that refused it: only an accepted host gets the menu command from 30008(0).
extern bool HostAccepted;

extern uint32_t MissingOrdinalCount;
extern uint16_t MissingOrdinals[kMissingOrdinalsKept];

// The command title "Export danych ZOLT" (Mazovia, 18 characters).
extern const char* const CommandTitle;

// The static registration record of menu command 31020 that entry point 30008 hands to the host.
const CommandRegistration* CommandRegistrationRecord();

// Attach hook: records own handle, path and base name, finds TORVEL and its callback 30006.
void AttachHook(platform::ModuleHandle self);

// Derives the base name position inside a module path (after the last "\\", then the last "/").
const char* BaseNameOf(const char* path);

// One import slot: looks the service up in the host module, stores the result (null too),
// records a miss; returns what the slot now holds. A value that fits in 16 bits is an ordinal,
// anything else the address of a NUL-terminated name.
void* BindHostService(uintptr_t ordinalOrName, int slot);

// The load-time pass over all slots, in slot order.
void BindAllHostServices();

// Forgets what an earlier binding pass and 30001 recorded and puts every slot back to its
// first-call binder, as at load (the tests bind more than once per process).
void ResetBindingRecord();

// The four entry points.
int32_t ZOLT_CDECL EntryInitialize(HostCallback callback, char* nameBuffer);  // 30001
int32_t ZOLT_CDECL EntryActivate(int32_t flag);                              // 30008
int32_t ZOLT_CDECL EntryIdle();                                              // 30009
uint32_t ZOLT_CDECL EntrySignature(int32_t ignored);                         // 30010

// Compatibility diagnostics.
extern uint32_t FeatureWord;
int32_t CheckRecordSizes();      // number of tables whose record size differs
void RunStartupDiagnostics();    // shows one "STOP!!!" alert

}  // namespace zolt

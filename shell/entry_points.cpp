// Placeholder: entry points not built yet.
#include "shell/module_state.h"
namespace zolt {
const char* const CommandTitle = "Export danych ZOLT";
int32_t ZOLT_CDECL EntryInitialize(HostCallback, char*) { return -1; }
int32_t ZOLT_CDECL EntryActivate(int32_t) { return 0; }
int32_t ZOLT_CDECL EntryIdle() { return 0; }
uint32_t ZOLT_CDECL EntrySignature(int32_t) { return 0xB669FD2Eu; }
}  // namespace zolt

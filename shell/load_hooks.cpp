// How the plug-in library starts: the attach hook first, then the binding of every host service,
// both before the host can call an entry point (platform/library_start.h); and the four entry
// points by ordinal.
#include "contract/module_entry_points.h"
#include "platform/library_start.h"
#include "shell/module_state.h"

void zolt::platform::OnLibraryAttach(ModuleHandle self) { zolt::AttachHook(self); }
void zolt::platform::OnLibraryStart() { zolt::BindAllHostServices(); }

extern "C" int32_t ZOLT_CDECL ZoltEntry30001(zolt::HostCallback callback, char* nameBuffer) {
  return zolt::EntryInitialize(callback, nameBuffer);
}
extern "C" int32_t ZOLT_CDECL ZoltEntry30008(int32_t flag) { return zolt::EntryActivate(flag); }
extern "C" int32_t ZOLT_CDECL ZoltEntry30009() { return zolt::EntryIdle(); }
extern "C" uint32_t ZOLT_CDECL ZoltEntry30010(int32_t value) { return zolt::EntrySignature(value); }

// The native build's export directory by ordinal (the Windows build has ExportZOLT.def).
ZOLT_NATIVE_ORDINAL_EXPORTS(
    {zolt::kEntryInitializeOrdinal, reinterpret_cast<void*>(&ZoltEntry30001)},
    {zolt::kEntryActivateOrdinal, reinterpret_cast<void*>(&ZoltEntry30008)},
    {zolt::kEntryIdleOrdinal, reinterpret_cast<void*>(&ZoltEntry30009)},
    {zolt::kEntrySignatureOrdinal, reinterpret_cast<void*>(&ZoltEntry30010)},)

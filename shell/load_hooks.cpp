// How the plug-in library starts: the attach hook first, then the binding of every host service,
// both before the host can call an entry point; and the four entry points by ordinal.
#include "shell/module_state.h"

#if defined(_WIN32)
#include <windows.h>

// The C run-time's own library entry, which runs the start-up initialisers and then DllMain.
extern "C" BOOL WINAPI DllMainCRTStartup(HINSTANCE instance, DWORD reason, LPVOID reserved);

// The library's entry point (linked with --entry): the attach hook must run before the
// run-time's initialisers, one of which is the binding below.
extern "C" BOOL WINAPI ZoltDllEntry(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) zolt::AttachHook(instance);
  return DllMainCRTStartup(instance, reason, reserved);
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

namespace {
// A start-up initialiser of the library: runs inside DllMainCRTStartup, after the attach hook.
struct LoadTimeBinding {
  LoadTimeBinding() { zolt::BindAllHostServices(); }
} g_loadTimeBinding;
}  // namespace
#else
#include "platform/platform.h"

namespace {
// Constructors with priorities: the attach hook, then the binding.
__attribute__((constructor(101))) void RunAttachHook() {
  zolt::AttachHook(zolt::platform::ModuleOfAddress(reinterpret_cast<const void*>(&RunAttachHook)));
}
__attribute__((constructor(102))) void RunLoadTimeBinding() { zolt::BindAllHostServices(); }
}  // namespace
#endif

extern "C" int32_t ZOLT_CDECL ZoltEntry30001(zolt::HostCallback callback, char* nameBuffer) {
  return zolt::EntryInitialize(callback, nameBuffer);
}
extern "C" int32_t ZOLT_CDECL ZoltEntry30008(int32_t flag) { return zolt::EntryActivate(flag); }
extern "C" int32_t ZOLT_CDECL ZoltEntry30009() { return zolt::EntryIdle(); }
extern "C" uint32_t ZOLT_CDECL ZoltEntry30010(int32_t value) { return zolt::EntrySignature(value); }

#if !defined(_WIN32)
// The native build's export directory by ordinal (the Windows build has ExportZOLT.def).
extern "C" {
__attribute__((visibility("default"))) zolt::platform::OrdinalExport ZoltOrdinalExports[] = {
    {zolt::kEntryInitializeOrdinal, reinterpret_cast<void*>(&ZoltEntry30001)},
    {zolt::kEntryActivateOrdinal, reinterpret_cast<void*>(&ZoltEntry30008)},
    {zolt::kEntryIdleOrdinal, reinterpret_cast<void*>(&ZoltEntry30009)},
    {zolt::kEntrySignatureOrdinal, reinterpret_cast<void*>(&ZoltEntry30010)},
    {0, nullptr},
};
}
#endif

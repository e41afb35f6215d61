#include "platform/library_start.h"

#include <windows.h>

// The C run-time's own library entry, which runs the start-up initialisers and then DllMain.
extern "C" BOOL WINAPI DllMainCRTStartup(HINSTANCE instance, DWORD reason, LPVOID reserved);

// The library's entry point (linked with --entry): the attach hook must run before the
// run-time's initialisers, one of which is the start below.
extern "C" BOOL WINAPI ZoltDllEntry(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) zolt::platform::OnLibraryAttach(instance);
  return DllMainCRTStartup(instance, reason, reserved);
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

namespace {
// A start-up initialiser of the library: runs inside DllMainCRTStartup, after the attach hook.
struct LibraryStart {
  LibraryStart() { zolt::platform::OnLibraryStart(); }
} g_libraryStart;
}  // namespace

// The attach hook: who the plug-in is and where its host is.
#include <cstring>

#include "shell/module_state.h"

namespace zolt {

// Records the library's own handle and path, then finds the host module that the later binding
// pass searches.
platform::ModuleHandle OwnInstance = nullptr;
char ModulePath[kModulePathSize];
const char* ModuleBaseName = ModulePath;
platform::ModuleHandle HostModule = nullptr;
HostCallback CurrentHostCallback = nullptr;

const char* BaseNameOf(const char* path) {
  const char* name = path;
  if (const char* backslash = std::strrchr(name, '\\')) name = backslash + 1;
  // This search starts after the last backslash, so "C:\a/b.dll" becomes "a/b.dll" and then
  // "b.dll".
  if (const char* slash = std::strrchr(name, '/')) name = slash + 1;
  return name;
}

void AttachHook(platform::ModuleHandle self) {
  OwnInstance = self;
  platform::ModuleFileName(self, ModulePath, kModulePathSize);
  ModuleBaseName = BaseNameOf(ModulePath);
  // A host module that is already set is kept, along with its current callback.
  if (HostModule) return;
  HostModule = platform::FindLoadedModule("TORVEL");
  if (HostModule)
    CurrentHostCallback =
        reinterpret_cast<HostCallback>(platform::ProcByOrdinal(HostModule, kHostCallbackOrdinal));
}

}  // namespace zolt

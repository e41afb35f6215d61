#include "platform/library_start.h"

namespace {
// Constructors with priorities: the attach hook, then the start.
__attribute__((constructor(101))) void RunAttachHook() {
  zolt::platform::OnLibraryAttach(
      zolt::platform::ModuleOfAddress(reinterpret_cast<const void*>(&RunAttachHook)));
}
__attribute__((constructor(102))) void RunLibraryStart() { zolt::platform::OnLibraryStart(); }
}  // namespace

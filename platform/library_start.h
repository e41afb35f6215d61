// How the plug-in library starts, on either platform: the platform calls the two functions below,
// in this order, when the library is loaded and before the host can call an entry point. The
// library defines them (shell/load_hooks.cpp); library_start_win.cpp and library_start_posix.cpp
// call them. Only the plug-in's own library links these files.
#pragma once

#include "platform/platform.h"

namespace zolt::platform {

// First, before any start-up initialiser of the library: the library's own handle.
void OnLibraryAttach(ModuleHandle self);

// Then as one of the library's start-up initialisers.
void OnLibraryStart();

}  // namespace zolt::platform

// The native export directory by ordinal (see OrdinalExport): the entries, each followed by a
// comma. The Windows build exports by its .def file instead, so there it declares nothing.
#if defined(_WIN32)
#define ZOLT_NATIVE_ORDINAL_EXPORTS(...)
#else
#define ZOLT_NATIVE_ORDINAL_EXPORTS(...)                                                   \
  extern "C" {                                                                             \
  __attribute__((visibility("default"))) zolt::platform::OrdinalExport ZoltOrdinalExports[] = { \
      __VA_ARGS__{0, nullptr}};                                                            \
  }
#endif

// How a C symbol of the library is named in assembly, and how it is kept out of the library's
// exports.
#pragma once

#define ZOLT_SYMBOL_TEXT(x) #x
#define ZOLT_SYMBOL_PREFIX(prefix) ZOLT_SYMBOL_TEXT(prefix)
// The assembler name of an extern "C" function: with the system's prefix ("_" on Windows).
#define ZOLT_ASM_SYMBOL(name) ZOLT_SYMBOL_PREFIX(__USER_LABEL_PREFIX__) #name

// Used from assembly only, and never exported (a Windows library exports only what its .def
// file lists).
#if defined(_WIN32)
#define ZOLT_LIBRARY_LOCAL __attribute__((used))
#else
#define ZOLT_LIBRARY_LOCAL __attribute__((used, visibility("hidden")))
#endif

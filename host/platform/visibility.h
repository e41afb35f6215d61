// How the reference host's libraries make a symbol visible to the program that loads them: the
// control interface of TORVEL (TORVEL_CONTROL) and the native export directory by ordinal
// (TORVEL_EXPORT_DIRECTORY; the Windows build has torvel.def for it instead).
#pragma once

#if defined(_WIN32)
#if defined(TORVEL_BUILDING)
#define TORVEL_CONTROL extern "C" __declspec(dllexport)
#else
#define TORVEL_CONTROL extern "C" __declspec(dllimport)
#endif
#define TORVEL_EXPORT_DIRECTORY
#else
#define TORVEL_CONTROL extern "C" __attribute__((visibility("default")))
#define TORVEL_EXPORT_DIRECTORY __attribute__((visibility("default")))
#endif

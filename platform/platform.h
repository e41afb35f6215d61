// The thin platform layer: the few operating-system services the plug-in and the host programs
// need, with one implementation for Windows (platform_win.cpp) and one for POSIX
// (platform_posix.cpp). Nothing else knows which platform it runs on.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zolt::platform {

using ModuleHandle = void*;

// An export directory by ordinal, for native (POSIX) libraries. A library that exports services
// by ordinal defines `ZoltOrdinalExports`, an array of these ending with ordinal 0. An entry
// whose address is null is an ordinal the library does not provide.
struct OrdinalExport {
  uint32_t ordinal;
  void* address;
};
constexpr const char* kOrdinalExportsSymbol = "ZoltOrdinalExports";

// A module already loaded in the process, by name without extension ("TORVEL"); null if none.
// The module is only looked up, never loaded.
ModuleHandle FindLoadedModule(const char* name);

// Loads a library by path; null on failure (with the reason in *error when given).
ModuleHandle LoadModule(const char* path, char* error, int errorSize);

// A procedure of a module by ordinal or by name; null when the module lacks it.
void* ProcByOrdinal(ModuleHandle module, uint16_t ordinal);
void* ProcByName(ModuleHandle module, const char* name);

// The module that holds the given address (the plug-in's own instance handle).
ModuleHandle ModuleOfAddress(const void* address);

// The full file name of a module into buffer (NUL-terminated, cut to size); returns its length.
uint32_t ModuleFileName(ModuleHandle module, char* buffer, uint32_t size);

bool DebuggerPresent();
void DebugOutput(const char* text);

// Formats like wsprintfA into buffer of size bytes: at most the first size - 1 characters of the
// text, and never more than 1023, then the terminator. Returns the number of characters written.
constexpr std::size_t kFormatTextLimit = 1024;
int FormatText(char* buffer, std::size_t size, const char* format, ...);

// Creates one folder, named as the host names files (see NativeFileName). Result 0 on success.
int MakeDirectory(const char* path);

// A file or folder name as the host hands it over, in Windows-1250 with "\\" between folders, in
// the form this platform's file system takes, into native (NUL-terminated); false when it does
// not fit. Windows: unchanged (the host's machines run in code page 1250). Linux: "\\" becomes
// "/" and the text UTF-8, so that a name shows in a UTF-8 shell as the export summary shows it.
// A UTF-8 name takes at most kNativeNameGrowth bytes per byte of the host's name.
constexpr std::size_t kNativeNameGrowth = 3;
bool NativeFileName(const char* hostName, char* native, std::size_t size);

// Windows-1250: the code point of a byte (0 for the five bytes the code page leaves undefined).
char32_t Cp1250CodePoint(unsigned char byte);
// The UTF-8 bytes of a code point below 0x10000 into out (room for 3); returns how many.
std::size_t EncodeUtf8(char32_t cp, char* out);

// The paths below are named as the host names files, too (see NativeFileName).

// Moves a file to another name in the same volume, replacing a file of that name in one step:
// a reader finds the old file or the new one, never a part. Result 0 on success.
int MoveFileOver(const char* from, const char* to);

// The same, for a file that other processes open for a moment to read it (the options file):
// Windows refuses to replace a file while another process has it open, so the move is tried again
// for up to about two seconds while that is why it fails. POSIX replaces an open file at once.
int MoveFileOverWhenFree(const char* from, const char* to);

// Removes a file, or a folder that is empty. Result 0 on success. A symbolic link is removed
// itself, never what it points at.
int RemoveOneFile(const char* path);
int RemoveEmptyFolder(const char* path);

// The number of the running process.
unsigned long ProcessId();

// Waits at least milliseconds.
void Pause(int milliseconds);

// Whether anything stands under the name: a file, a folder, a link (even one that points
// nowhere).
bool EntryExists(const char* path);

// Removes what stands under the name when it is a file or a link (the link itself, never what it
// points at); a real folder is left. Result 0 when no file and no link is left under the name:
// -1 when one stays (no rights, held open, or, under wine, a Linux link, which wine's calls
// cannot remove without removing what it points at, so it is left alone).
int RemoveFileOrLink(const char* path);

// Whatever stands under the name and is not a real folder (a file, a link to anything) is
// removed as RemoveFileOrLink does, so that making the folder gives a folder of our own, not a
// way into another one. Result 0 when nothing but a real folder, or nothing at all, is left.
int RemoveUnlessRealFolder(const char* path);

// Creates a new empty file; fails (result -1) when anything stands under the name, a link
// included, so it never writes through one.
int MakeNewFile(const char* path);

// An exclusive lock through a lock file, held by one process at a time and let go by the system
// when the process ends in any way, so a crashed run never blocks the next one. The lock file is
// removed when the lock is given back (on Windows also when the process ends).
struct FileLock {
  intptr_t handle = -1;
};
enum class LockResult {
  kTaken,          // the lock is ours
  kHeldElsewhere,  // another process holds it
  kFailed,         // the lock file could not be made (no such folder, no rights)
};
LockResult TakeFileLock(const char* path, FileLock* lock);
void GiveBackFileLock(const char* path, FileLock* lock);

}  // namespace zolt::platform

// Windows implementation of the platform layer.
#include <windows.h>
#include <direct.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"

namespace zolt::platform {

ModuleHandle FindLoadedModule(const char* name) { return GetModuleHandleA(name); }

ModuleHandle LoadModule(const char* path, char* error, int errorSize) {
  HMODULE h = LoadLibraryA(path);
  if (!h && error && errorSize > 0)
    std::snprintf(error, errorSize, "LoadLibrary failed with error %lu", GetLastError());
  return h;
}

void* ProcByOrdinal(ModuleHandle module, uint16_t ordinal) {
  if (!module) return nullptr;
  return reinterpret_cast<void*>(
      GetProcAddress(static_cast<HMODULE>(module), reinterpret_cast<LPCSTR>(uintptr_t(ordinal))));
}

void* ProcByName(ModuleHandle module, const char* name) {
  if (!module) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}

ModuleHandle ModuleOfAddress(const void* address) {
  HMODULE h = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     static_cast<LPCSTR>(address), &h);
  return h;
}

uint32_t ModuleFileName(ModuleHandle module, char* buffer, uint32_t size) {
  if (size == 0) return 0;
  DWORD n = GetModuleFileNameA(static_cast<HMODULE>(module), buffer, size);
  if (n >= size) n = size - 1;
  buffer[n] = 0;
  return n;
}

bool DebuggerPresent() { return IsDebuggerPresent() != FALSE; }

void DebugOutput(const char* text) { OutputDebugStringA(text); }

int FormatText(char* buffer, std::size_t size, const char* format, ...) {
  if (size == 0) return 0;
  char whole[kFormatTextLimit];  // wvsprintfA writes at most this many bytes
  va_list args;
  va_start(args, format);
  int n = wvsprintfA(whole, format, args);
  va_end(args);
  std::size_t kept = n < 0 ? 0 : std::size_t(n);
  if (kept > size - 1) kept = size - 1;
  std::memcpy(buffer, whole, kept);
  buffer[kept] = 0;
  return static_cast<int>(kept);
}

bool NativeFileName(const char* hostName, char* native, std::size_t size) {
  const std::size_t n = std::strlen(hostName);
  if (n >= size) return false;
  std::memcpy(native, hostName, n + 1);
  return true;
}

int MakeDirectory(const char* path) { return _mkdir(path); }

int MoveFileOver(const char* from, const char* to) {
  return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING) ? 0 : -1;
}

int RemoveOneFile(const char* path) { return DeleteFileA(path) ? 0 : -1; }

int RemoveEmptyFolder(const char* path) { return RemoveDirectoryA(path) ? 0 : -1; }

// The lock file opened with no sharing at all, deleted by the system when the handle closes:
// at the end of the run, or when the process ends in any other way.
LockResult TakeFileLock(const char* path, FileLock* lock) {
  HANDLE h = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE)
    return GetLastError() == ERROR_SHARING_VIOLATION ? LockResult::kHeldElsewhere
                                                     : LockResult::kFailed;
  lock->handle = reinterpret_cast<intptr_t>(h);
  return LockResult::kTaken;
}

void GiveBackFileLock(const char*, FileLock* lock) {
  if (lock->handle == -1) return;
  CloseHandle(reinterpret_cast<HANDLE>(lock->handle));
  lock->handle = -1;
}

}  // namespace zolt::platform

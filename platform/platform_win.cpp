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

int MoveFileOverWhenFree(const char* from, const char* to) {
  constexpr int kAttempts = 200, kPauseMs = 10;
  for (int attempt = 0;; ++attempt) {
    if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING)) return 0;
    const DWORD error = GetLastError();
    if (attempt + 1 == kAttempts ||
        (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED))
      return -1;
    Sleep(kPauseMs);
  }
}

int RemoveOneFile(const char* path) { return DeleteFileA(path) ? 0 : -1; }

int RemoveEmptyFolder(const char* path) { return RemoveDirectoryA(path) ? 0 : -1; }

unsigned long ProcessId() { return GetCurrentProcessId(); }

void Pause(int milliseconds) { Sleep(static_cast<DWORD>(milliseconds)); }

bool EntryExists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

namespace {

// The name the system gives the object a handle leads to (links resolved), without "\\?\".
bool FinalName(const char* path, char* name, DWORD size) {
  HANDLE h = CreateFileA(path, FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  char raw[MAX_PATH * 2];
  const DWORD n = GetFinalPathNameByHandleA(h, raw, sizeof raw, FILE_NAME_NORMALIZED);
  CloseHandle(h);
  if (n == 0 || n >= sizeof raw) return false;
  const char* shown = std::strncmp(raw, "\\\\?\\", 4) == 0 ? raw + 4 : raw;
  if (std::strlen(shown) >= size) return false;
  std::strcpy(name, shown);
  return true;
}

// Whether the entry leads somewhere else than where it stands: a link that the system does not
// show as one (wine shows a Linux link as the file or folder it points at, and its calls act on
// that). The entry's final name must be its folder's final name and its own name.
bool LeadsElsewhere(const char* path) {
  char full[MAX_PATH * 2];
  char* own = nullptr;
  const DWORD n = GetFullPathNameA(path, sizeof full, full, &own);
  if (n == 0 || n >= sizeof full || own == nullptr || own == full) return false;
  char entryName[MAX_PATH * 2], folderName[MAX_PATH * 2];
  if (!FinalName(full, entryName, sizeof entryName)) return false;
  const char kept = own[-1];
  own[-1] = 0;
  const bool folderNamed = FinalName(full, folderName, sizeof folderName);
  own[-1] = kept;
  if (!folderNamed) return false;
  char expected[MAX_PATH * 4];
  std::snprintf(expected, sizeof expected, "%s\\%s", folderName, own);
  return lstrcmpiA(expected, entryName) != 0;
}

}  // namespace

// A link to a folder (a symbolic link or a junction) is a folder with a reparse point; removing it
// as a folder removes the link alone, as DeleteFileA removes a link to a file.
int RemoveFileOrLink(const char* path) {
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return 0;
  const bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
    return (folder ? RemoveDirectoryA(path) : DeleteFileA(path)) ? 0 : -1;
  if (folder || LeadsElsewhere(path)) return -1;
  return DeleteFileA(path) ? 0 : -1;
}

int RemoveUnlessRealFolder(const char* path) {
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return 0;
  const bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  const bool link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  if (folder && !link) return LeadsElsewhere(path) ? -1 : 0;
  return RemoveFileOrLink(path);
}

int MakeNewFile(const char* path) {
  HANDLE h = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return -1;
  return CloseHandle(h) ? 0 : -1;
}

// The lock file opened with no sharing at all, deleted by the system when the handle closes:
// at the end of the run, or when the process ends in any other way.
LockResult TakeFileLock(const char* path, FileLock* lock) {
  // Deleted on close: through a link that wine does not show as one, that would delete what it
  // points at. (A lock file another run holds cannot be opened to look, and is taken as held.)
  if (LeadsElsewhere(path)) return LockResult::kFailed;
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

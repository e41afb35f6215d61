// POSIX implementation of the platform layer (the native 32-bit Linux build).
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/platform.h"

namespace zolt::platform {

ModuleHandle FindLoadedModule(const char* name) {
  // Native libraries carry the ".so" extension the way Windows ones carry ".dll".
  std::string file = std::string(name) + ".so";
  return dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
}

ModuleHandle LoadModule(const char* path, char* error, int errorSize) {
  ModuleHandle h = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (!h && error && errorSize > 0) std::snprintf(error, errorSize, "%s", dlerror());
  return h;
}

void* ProcByOrdinal(ModuleHandle module, uint16_t ordinal) {
  if (!module) return nullptr;
  auto* exports = static_cast<const OrdinalExport*>(dlsym(module, kOrdinalExportsSymbol));
  if (!exports) return nullptr;
  for (; exports->ordinal != 0; ++exports)
    if (exports->ordinal == ordinal) return exports->address;
  return nullptr;
}

void* ProcByName(ModuleHandle module, const char* name) {
  if (!module) return nullptr;
  return dlsym(module, name);
}

ModuleHandle ModuleOfAddress(const void* address) {
  Dl_info info{};
  if (!dladdr(address, &info) || !info.dli_fname) return nullptr;
  // The handle of an object already loaded; the reference taken here is never given back, as
  // the module stays loaded for the life of the process.
  return dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
}

uint32_t ModuleFileName(ModuleHandle module, char* buffer, uint32_t size) {
  if (size == 0) return 0;
  buffer[0] = 0;
  // dladdr on a symbol of the module gives its file name.
  void* probe = module ? dlsym(module, kOrdinalExportsSymbol) : nullptr;
  Dl_info info{};
  if (!probe || !dladdr(probe, &info) || !info.dli_fname) return 0;
  std::snprintf(buffer, size, "%s", info.dli_fname);
  return static_cast<uint32_t>(std::strlen(buffer));
}

bool DebuggerPresent() {
  // A tracer (gdb, strace) shows in TracerPid of /proc/self/status.
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return false;
  char line[256];
  bool traced = false;
  while (std::fgets(line, sizeof line, f)) {
    if (std::strncmp(line, "TracerPid:", 10) == 0) {
      traced = std::atoi(line + 10) != 0;
      break;
    }
  }
  std::fclose(f);
  return traced;
}

void DebugOutput(const char* text) {
  std::fputs(text, stderr);
  std::fflush(stderr);
}

int FormatText(char* buffer, std::size_t size, const char* format, ...) {
  if (size == 0) return 0;
  const std::size_t limit = size < kFormatTextLimit ? size : kFormatTextLimit;
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(buffer, limit, format, args);
  va_end(args);
  if (n < 0) {
    buffer[0] = 0;
    return 0;
  }
  return std::size_t(n) > limit - 1 ? static_cast<int>(limit - 1) : n;
}

// Linux takes any bytes for a name, but every shell and file manager shows them as UTF-8: raw
// Windows-1250 bytes would make a folder nobody can type.
bool NativeFileName(const char* hostName, char* native, std::size_t size) {
  if (size == 0) return false;
  std::size_t n = 0;
  for (const char* c = hostName; *c; ++c) {
    if (size - n < kNativeNameGrowth + 1) return false;
    if (*c == '\\') {
      native[n++] = '/';
      continue;
    }
    const char32_t cp = Cp1250CodePoint(static_cast<unsigned char>(*c));
    n += EncodeUtf8(cp == 0 ? U'?' : cp, native + n);
  }
  native[n] = 0;
  return true;
}

namespace {

std::string NativePath(const char* path) {
  std::string native(std::strlen(path) * kNativeNameGrowth + 1, '\0');
  NativeFileName(path, native.data(), native.size());
  native.resize(std::strlen(native.c_str()));
  return native;
}

}  // namespace

int MakeDirectory(const char* path) {
  return mkdir(NativePath(path).c_str(), 0777) == 0 ? 0 : -1;
}

int MoveFileOver(const char* from, const char* to) {
  return std::rename(NativePath(from).c_str(), NativePath(to).c_str()) == 0 ? 0 : -1;
}

int MoveFileOverWhenFree(const char* from, const char* to) { return MoveFileOver(from, to); }

int RemoveOneFile(const char* path) { return unlink(NativePath(path).c_str()) == 0 ? 0 : -1; }

int RemoveEmptyFolder(const char* path) { return rmdir(NativePath(path).c_str()) == 0 ? 0 : -1; }

unsigned long ProcessId() { return static_cast<unsigned long>(getpid()); }

void Pause(int milliseconds) { usleep(static_cast<useconds_t>(milliseconds) * 1000); }

bool EntryExists(const char* path) {
  struct stat entry {};
  return lstat(NativePath(path).c_str(), &entry) == 0;
}

int RemoveFileOrLink(const char* path) {
  const std::string native = NativePath(path);
  struct stat entry {};
  if (lstat(native.c_str(), &entry) != 0) return 0;
  if (S_ISDIR(entry.st_mode)) return -1;
  return unlink(native.c_str()) == 0 ? 0 : -1;
}

int RemoveUnlessRealFolder(const char* path) {
  const std::string native = NativePath(path);
  struct stat entry {};
  if (lstat(native.c_str(), &entry) != 0 || S_ISDIR(entry.st_mode)) return 0;
  return unlink(native.c_str()) == 0 ? 0 : -1;
}

int MakeNewFile(const char* path) {
  const int fd = open(NativePath(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      0666);
  if (fd < 0) return -1;
  return close(fd) == 0 ? 0 : -1;
}

// flock on the lock file. The file is removed when the lock is given back, so a process that
// opened it just before may lock a file that no longer has the name: such a lock is given up
// and counts as a failure (the caller makes the folder again and retries).
LockResult TakeFileLock(const char* path, FileLock* lock) {
  const std::string native = NativePath(path);
  // Never through a link: no run makes one, so one found there is planted, and is removed.
  int fd = open(native.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0 && errno == ELOOP && unlink(native.c_str()) == 0)
    fd = open(native.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return LockResult::kFailed;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return LockResult::kHeldElsewhere;
  }
  struct stat held {}, named {};
  if (fstat(fd, &held) != 0 || stat(native.c_str(), &named) != 0 || held.st_ino != named.st_ino ||
      held.st_dev != named.st_dev) {
    close(fd);
    return LockResult::kFailed;
  }
  lock->handle = fd;
  return LockResult::kTaken;
}

void GiveBackFileLock(const char* path, FileLock* lock) {
  if (lock->handle < 0) return;
  unlink(NativePath(path).c_str());  // while still locked: nobody else can hold this file
  close(static_cast<int>(lock->handle));
  lock->handle = -1;
}

}  // namespace zolt::platform

/*
 * Answers the host's system requests with POSIX calls and keeps no state of its own between them.
 * Paths reach the system as the bytes they are; only names from the plug-in are converted first.
 * Failures of files and memory come back as a text, a null or a false. Memory for a large table
 * comes from MapLargeBlock, gets its hint from AdviseLargePages before first use and goes back
 * through UnmapLargeBlock.
 */
#include "host/platform/host_os.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/platform.h"

namespace torvel::os {

bool IsAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }

std::string AppendWhole(const std::string& path, const std::string& bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return std::string("cannot open it: ") + std::strerror(errno);
  const ssize_t written = write(fd, bytes.data(), bytes.size());
  // Kept before close, which may overwrite errno.
  const int error = errno;
  close(fd);
  if (written < 0) return std::string(std::strerror(error));
  // A short write is reported, not continued: a second write could land behind another process's
  // line.
  if (std::size_t(written) != bytes.size())
    return "stored " + std::to_string(written) + " of " + std::to_string(bytes.size()) + " bytes";
  return {};
}

std::tm LocalTime(std::time_t t) {
  std::tm local{};
  localtime_r(&t, &local);
  return local;
}

bool IsTerminal(std::FILE* stream) { return isatty(fileno(stream)) != 0; }

int TerminalColumns(std::FILE* stream) {
  struct winsize size {};
  // Fails for a stream that is no terminal, such as one redirected to a file.
  if (ioctl(fileno(stream), TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

std::FILE* OpenForReading(const std::filesystem::path& path) { return std::fopen(path.c_str(), "rb"); }

std::string CurrentFolder() {
  std::error_code ec;
  const std::string folder = std::filesystem::current_path(ec).string();
  return ec ? std::string(".") : folder;
}

bool IsFolder(const std::string& utf8Path) {
  // stat follows symbolic links, so a link to a folder counts as a folder.
  struct stat info {};
  return stat(utf8Path.c_str(), &info) == 0 && (info.st_mode & S_IFMT) == S_IFDIR;
}

std::FILE* OpenFile(const std::string& utf8Path, const char* mode) {
  return std::fopen(utf8Path.c_str(), mode);
}

std::string HostNameToPath(const char* hostName) {
  // Room for the growth of each byte, plus the closing zero.
  std::vector<char> native(std::strlen(hostName) * zolt::platform::kNativeNameGrowth + 1);
  zolt::platform::NativeFileName(hostName, native.data(), native.size());
  return std::string(native.data());
}

// The native build's ordinals are ZoltOrdinalExports alone, which host/torvel/export_directory.cpp rewrites itself.
void RestoreExportTable() {}
void RemoveExportedOrdinal(uint16_t) {}

void AdviseLargePages(void* at, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
  // Only a hint: where the system has no huge pages to give, the pages stay small.
  madvise(at, bytes, MADV_HUGEPAGE);
#else
  (void)at, (void)bytes;
#endif
}

void* MapLargeBlock(std::size_t bytes) {
  // Mapped a large page longer, then trimmed to the boundary: nothing of the address space is
  // left over (a 32-bit process has little of it).
  const std::size_t mapped = bytes + kLargePage;
  void* at = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (at == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(at);
  // Rounds up to the next boundary. With start 0x300000 and 0x200000 bytes asked, 0x400000 are
  // mapped and aligned is 0x400000; the 0x100000 before it and the 0x100000 from 0x600000 on are
  // given back.
  const std::uintptr_t aligned = (start + kLargePage - 1) / kLargePage * kLargePage;
  if (aligned > start) munmap(at, aligned - start);
  const std::uintptr_t end = start + mapped, blockEnd = aligned + bytes;
  if (end > blockEnd) munmap(reinterpret_cast<void*>(blockEnd), end - blockEnd);
  return reinterpret_cast<void*>(aligned);
}

void UnmapLargeBlock(void* at, std::size_t bytes) {
  // The size must be the one asked of MapLargeBlock; its trimmed ends are already unmapped.
  if (at) munmap(at, bytes);
}

void KillThisProcess() {
  raise(SIGKILL);
  _exit(137);
}

}  // namespace torvel::os

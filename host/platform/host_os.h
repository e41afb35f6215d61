// What TORVEL asks of the operating system beyond the platform layer: paths as the host's files
// name them, appending to a log file, the local time, whether a stream is a terminal, opening a
// data file by its UTF-8 name, large pages for a table and memory mapped in large blocks, and patching its own export table for the
// fault injection. host_os_win.cpp and
// host_os_posix.cpp are its two implementations; the rest of host/ is the same text for both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>

namespace torvel::os {

// Whether a path names its place without the host's folder ("C:\x", "\x" or "/x" on Windows,
// "/x" elsewhere).
bool IsAbsolutePath(const std::string& path);

// Stores the bytes at the end of the file in one write, so that host processes appending to the
// same log at the same time never lose or splice a line. POSIX: a file opened for appending only,
// where the system itself puts every write at the end. Windows: the same, and a lock on the file
// around the write, since not every file system keeps appends apart (wine seeks to the end and
// then writes, as the C run-time's "ab" does, which lets another process write in between).
// Empty on success, else why not.
std::string AppendWhole(const std::string& path, const std::string& bytes);

std::tm LocalTime(std::time_t t);

bool IsTerminal(std::FILE* stream);

// The width in columns of the terminal a stream writes to; 0 when it is none or does not say.
int TerminalColumns(std::FILE* stream);

// TORVEL names every file and folder of its own in UTF-8 (its folder, the data set, the
// transcript, the settings store, and the plug-in's names once converted), and opens them
// through these, which take the wide calls on Windows: a narrow call there reads the bytes in
// the system's code page, and UTF-8 Polish letters would name another file.

// A UTF-8 path as the standard library's file functions take it (wide on Windows).
inline std::filesystem::path PathOf(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// The current folder, in UTF-8.
std::string CurrentFolder();

// Whether a UTF-8 path names a folder.
bool IsFolder(const std::string& utf8Path);

// Opens a file by its UTF-8 path with a C open mode.
std::FILE* OpenFile(const std::string& utf8Path, const char* mode);

// A name as the plug-in hands it to the host (Windows-1250, "\\" between folders) as the UTF-8
// path TORVEL opens (on Linux with "/" between folders).
std::string HostNameToPath(const char* hostName);

// Opens a file for reading in binary mode by its name as std::filesystem holds it (wide on
// Windows, so that any UTF-8 name can be opened).
std::FILE* OpenForReading(const std::filesystem::path& path);

// The library's export table as the linker wrote it, after RemoveExportedOrdinal (Windows: the
// mapped export address table; natively there is nothing beyond ZoltOrdinalExports).
void RestoreExportTable();
// Makes the loader's lookup of one of the library's ordinals fail.
void RemoveExportedOrdinal(uint16_t ordinal);

// The size of a large page, and a hint that the `bytes` at `at` (a multiple of it, starting on
// it, not yet touched) be backed by large pages: a table read at random places then needs far
// fewer address translations (on Linux, transparent huge pages; elsewhere nothing is done).
constexpr std::size_t kLargePage = std::size_t(2) << 20;
void AdviseLargePages(void* at, std::size_t bytes);

// `bytes` (a multiple of kLargePage) of memory straight from the system, on a large page
// boundary where the system places it so (POSIX; Windows places it on its 64 KiB granularity),
// ready for AdviseLargePages; null when the system has none. Given back with UnmapLargeBlock.
void* MapLargeBlock(std::size_t bytes);
void UnmapLargeBlock(void* at, std::size_t bytes);

// Ends the process at once, as a kill does: nothing is flushed, closed or run on the way out.
[[noreturn]] void KillThisProcess();

}  // namespace torvel::os

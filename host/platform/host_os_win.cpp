/*
 * Answers the host's system requests with Win32 calls and the wide C run-time functions, turning
 * UTF-8 paths into wide ones through PathOf. It also edits the library's own mapped export table:
 * RemoveExportedOrdinal zeroes an entry and RestoreExportTable puts the linked ones back. Both
 * share g_linkedTable, a copy taken by whichever runs first, before anything here is written to
 * the table. The rest keeps no state between calls.
 */
#include "host/platform/host_os.h"

#include <windows.h>

#include <cctype>
#include <io.h>
#include <vector>

#include "platform/platform.h"

namespace torvel::os {

bool IsAbsolutePath(const std::string& path) {
  // The cast matters: a UTF-8 byte above 0x7F may be negative as a char, which isalpha does not
  // accept.
  if (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':')
    return true;
  return !path.empty() && (path[0] == '\\' || path[0] == '/');
}

std::string AppendWhole(const std::string& path, const std::string& bytes) {
  // Read access only because locking needs it; without FILE_WRITE_DATA every write appends.
  HANDLE file = CreateFileW(PathOf(path).c_str(), FILE_APPEND_DATA | GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return "cannot open it, system error " + std::to_string(GetLastError());
  // Offset zero with both length halves at their maximum covers the whole file, however far it
  // grows. Without the fail-immediately flag, LockFileEx waits until another holder lets go.
  OVERLAPPED whole{};
  if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole)) {
    const DWORD error = GetLastError();
    CloseHandle(file);
    return "cannot lock it, system error " + std::to_string(error);
  }
  LARGE_INTEGER end{};
  DWORD written = 0;
  // Moves to the end only once the lock is held, so the end cannot shift before the write.
  BOOL ok = SetFilePointerEx(file, end, nullptr, FILE_END);
  ok = ok && WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
  // Read before unlocking and closing, which may replace the last error.
  const DWORD error = GetLastError();
  // The range must be exactly the one locked.
  UnlockFileEx(file, 0, MAXDWORD, MAXDWORD, &whole);
  CloseHandle(file);
  if (!ok || written != bytes.size())
    return "stored " + std::to_string(written) + " of " + std::to_string(bytes.size()) +
           " bytes, system error " + std::to_string(error);
  return {};
}

std::tm LocalTime(std::time_t t) {
  std::tm local{};
  // The arguments stand the other way round from POSIX localtime_r.
  localtime_s(&local, &t);
  return local;
}

bool IsTerminal(std::FILE* stream) { return _isatty(_fileno(stream)) != 0; }

int TerminalColumns(std::FILE* stream) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  const HANDLE console = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  if (console == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(console, &info)) return 0;
  // Both edges are inclusive: Left 0 and Right 119 make 120 columns.
  return info.srWindow.Right - info.srWindow.Left + 1;
}

std::FILE* OpenForReading(const std::filesystem::path& path) { return _wfopen(path.c_str(), L"rb"); }

std::string CurrentFolder() {
  std::error_code ec;
  // u8string keeps the name in UTF-8, where string() would go through the system's code page.
  const std::u8string folder = std::filesystem::current_path(ec).u8string();
  return ec ? std::string(".") : std::string(folder.begin(), folder.end());
}

bool IsFolder(const std::string& utf8Path) {
  const DWORD attributes = GetFileAttributesW(PathOf(utf8Path).c_str());
  // The failure value has every bit set, the directory bit too, so it must be ruled out first.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::FILE* OpenFile(const std::string& utf8Path, const char* mode) {
  const std::string narrow(mode);
  const std::wstring wideMode(narrow.begin(), narrow.end());  // an open mode is ASCII
  return _wfopen(PathOf(utf8Path).c_str(), wideMode.c_str());
}

// The host's machines name files in Windows-1250; TORVEL's own names are UTF-8, opened wide.
std::string HostNameToPath(const char* hostName) {
  std::string path;
  for (const char* p = hostName; *p; ++p) {
    char utf8[3];
    // Each byte becomes one code point of at most three UTF-8 bytes: 0xB9 is U+0105 and is stored
    // as C4 85. A byte without a code point becomes a question mark.
    const char32_t cp = zolt::platform::Cp1250CodePoint(static_cast<unsigned char>(*p));
    path.append(utf8, zolt::platform::EncodeUtf8(cp != 0 ? cp : U'?', utf8));
  }
  return path;
}

namespace {

// The export address table of TORVEL.dll as it is mapped, and its entries as linked.
DWORD* ExportAddressTable(DWORD* base, DWORD* count) {
  // The mapped image of this library, found by an address inside it.
  HMODULE self = nullptr;
  // The reference count stays unchanged, so no FreeLibrary is owed for this handle.
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                         GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&ExportAddressTable), &self);
  auto* image = reinterpret_cast<char*>(self);
  auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(image);
  auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(image + dos->e_lfanew);
  const auto& entry = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  auto* dir = reinterpret_cast<IMAGE_EXPORT_DIRECTORY*>(image + entry.VirtualAddress);
  *base = dir->Base;
  *count = dir->NumberOfFunctions;
  // The table holds offsets from the image's start, not pointers, and is indexed by ordinal minus
  // base.
  return reinterpret_cast<DWORD*>(image + dir->AddressOfFunctions);
}
// Empty until first use; it must be filled before any entry is zeroed, or the linked value would
// be lost.
std::vector<DWORD> g_linkedTable;

void WriteEntry(DWORD* slot, DWORD value) {
  DWORD old = 0;
  // The mapped table is normally read-only, so its page is opened for this one write.
  VirtualProtect(slot, sizeof(DWORD), PAGE_READWRITE, &old);
  *slot = value;
  // The last argument may not be null, hence old serves again as the output.
  VirtualProtect(slot, sizeof(DWORD), old, &old);
}

}  // namespace

void RestoreExportTable() {
  DWORD base = 0, count = 0;
  DWORD* table = ExportAddressTable(&base, &count);
  if (g_linkedTable.empty()) g_linkedTable.assign(table, table + count);
  // Entries that still match are skipped, which spares two protection changes each.
  for (DWORD i = 0; i < count; ++i)
    if (table[i] != g_linkedTable[i]) WriteEntry(&table[i], g_linkedTable[i]);
}

// Large pages need a privilege a host's user does not have: the pages stay small.
void AdviseLargePages(void*, std::size_t) {}

void* MapLargeBlock(std::size_t bytes) {
  // Reserved and committed in one call; the memory starts zeroed, and failure gives null.
  return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void UnmapLargeBlock(void* at, std::size_t) {
  // MEM_RELEASE frees the whole reservation and demands a size of 0 and the address VirtualAlloc
  // returned.
  if (at) VirtualFree(at, 0, MEM_RELEASE);
}

void KillThisProcess() {
  TerminateProcess(GetCurrentProcess(), 137);
  ExitProcess(137);
}

// With base 100, ordinal 103 clears table[3]. The test against base comes first because the
// unsigned subtraction would wrap for a smaller ordinal. Addresses already looked up keep working.
void RemoveExportedOrdinal(uint16_t ordinal) {
  DWORD base = 0, count = 0;
  DWORD* table = ExportAddressTable(&base, &count);
  if (g_linkedTable.empty()) g_linkedTable.assign(table, table + count);
  // An entry of 0 is an ordinal the library does not export: the loader's lookup fails.
  if (ordinal >= base && ordinal - base < count) WriteEntry(&table[ordinal - base], 0);
}

}  // namespace torvel::os

// The native export directory of the reference host: every service under its ordinal, the way
// TORVEL.dll's export table (torvel.def) has them. Ordinals a data set marks missing are cleared
// here before a plug-in is loaded (see MarkOrdinalMissing).
#include "host/exports.h"

#if defined(_WIN32)
#include <windows.h>
#endif

#include <vector>

#include "host/services.h"
#include "platform/platform.h"

#define TORVEL_EXPORT_ENTRY(slot, ordinal, name, conv, result, params) \
  {ordinal, reinterpret_cast<void*>(&Torvel_##name)},

#if defined(_WIN32)
#define TORVEL_EXPORT_DIRECTORY
#else
#define TORVEL_EXPORT_DIRECTORY __attribute__((visibility("default")))
#endif

namespace {
const zolt::platform::OrdinalExport kServices[] = {
    ZOLT_HOST_SERVICES(TORVEL_EXPORT_ENTRY)
    {zolt::kHostCallbackOrdinal, reinterpret_cast<void*>(&Torvel_HostCallback)},
    {0, nullptr},
};
#undef TORVEL_EXPORT_ENTRY
constexpr int kServiceCount = sizeof(kServices) / sizeof(kServices[0]);
}  // namespace

// What a plug-in's lookup sees in the native build. On Windows the loader reads TORVEL.dll's PE
// export table instead, which MarkOrdinalMissing patches.
extern "C" {
TORVEL_EXPORT_DIRECTORY zolt::platform::OrdinalExport ZoltOrdinalExports[kServiceCount];
}

namespace torvel {

void* ServiceAddress(uint16_t ordinal) {
  for (auto* e = kServices; e->ordinal != 0; ++e)
    if (e->ordinal == ordinal) return e->address;
  return nullptr;
}

#if defined(_WIN32)
namespace {
// The export address table of TORVEL.dll as it is mapped, and its entries as linked.
DWORD* ExportAddressTable(DWORD* base, DWORD* count) {
  // The mapped image of this library, found by an address inside it.
  HMODULE self = nullptr;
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
  return reinterpret_cast<DWORD*>(image + dir->AddressOfFunctions);
}
std::vector<DWORD> g_linkedTable;

void WriteEntry(DWORD* slot, DWORD value) {
  DWORD old = 0;
  VirtualProtect(slot, sizeof(DWORD), PAGE_READWRITE, &old);
  *slot = value;
  VirtualProtect(slot, sizeof(DWORD), old, &old);
}
}  // namespace
#endif

void RestoreAllOrdinals() {
  for (int i = 0; i < kServiceCount; ++i) ZoltOrdinalExports[i] = kServices[i];
#if defined(_WIN32)
  DWORD base = 0, count = 0;
  DWORD* table = ExportAddressTable(&base, &count);
  if (g_linkedTable.empty()) g_linkedTable.assign(table, table + count);
  for (DWORD i = 0; i < count; ++i)
    if (table[i] != g_linkedTable[i]) WriteEntry(&table[i], g_linkedTable[i]);
#endif
}

void MarkOrdinalMissing(uint16_t ordinal) {
  for (int i = 0; i < kServiceCount; ++i)
    if (ZoltOrdinalExports[i].ordinal == ordinal) ZoltOrdinalExports[i].address = nullptr;
#if defined(_WIN32)
  DWORD base = 0, count = 0;
  DWORD* table = ExportAddressTable(&base, &count);
  if (g_linkedTable.empty()) g_linkedTable.assign(table, table + count);
  // An entry of 0 is an ordinal the library does not export: the loader's lookup fails.
  if (ordinal >= base && ordinal - base < count) WriteEntry(&table[ordinal - base], 0);
#endif
}

}  // namespace torvel

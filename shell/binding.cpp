// The import table and its load-time binding by ordinal.
#include <cstring>

#include "contract/host_calls.h"
#include "export/export_command.h"
#include "platform/platform.h"
#include "shell/first_call_binders.h"
#include "shell/module_state.h"

namespace zolt {

// Fills the import table by looking up each slot's ordinal in the host module and counts the
// lookups that fail. HostModule must be set first, and a nonzero count makes EntryInitialize
// refuse the host.
uint32_t MissingOrdinalCount = 0;
uint16_t MissingOrdinals[kMissingOrdinalsKept];

void* BindHostService(uintptr_t ordinalOrName, int slot) {
  const bool byOrdinal = ordinalOrName <= 0xFFFF;
  void* address =
      byOrdinal ? platform::ProcByOrdinal(HostModule, static_cast<uint16_t>(ordinalOrName))
                : platform::ProcByName(HostModule, reinterpret_cast<const char*>(ordinalOrName));
  // A failed lookup also replaces the first-call binder, so later code can test the slot for null.
  HostImportTable[slot] = address;
  if (address) return address;

  char text[1024];
  if (byOrdinal) {
    uint32_t position = MissingOrdinalCount++;
    // The count goes on rising when the array is full: a tenth miss has position 9 and is counted
    // but not stored.
    if (position < kMissingOrdinalsKept)
      MissingOrdinals[position] = static_cast<uint16_t>(ordinalOrName);
    platform::FormatText(text, sizeof text, "Brak funkcji o numerze %d\n",
                         static_cast<int>(ordinalOrName));
  } else {
    platform::FormatText(text, sizeof text, "Brak funkcji o nazwie %s\n",
                         reinterpret_cast<const char*>(ordinalOrName));
  }
  if (platform::DebuggerPresent()) platform::DebugOutput(text);
  return nullptr;
}

void BindAllHostServices() {
  for (int slot = 0; slot < kImportSlotCount; ++slot) BindHostService(kSlotOrdinals[slot], slot);
  FillDialogVtable();
}

void ResetBindingRecord() {
  HostAccepted = false;
  MissingOrdinalCount = 0;
  std::memset(MissingOrdinals, 0, sizeof MissingOrdinals);
  // HostModule is left alone, so a call through a restored binder searches the same host.
  for (int slot = 0; slot < kImportSlotCount; ++slot) HostImportTable[slot] = kFirstCallBinders[slot];
}

}  // namespace zolt

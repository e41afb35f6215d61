// The host's dialog base class WDialogBase as the dialog service meets it: the start of every
// dialog object built on it, the call of such an object's event handler, and what the tests read
// of the base's methods.
#pragma once

#include <cstdint>

#include "contract/host_services.h"

namespace torvel {

struct DialogObjectHeader {
  const void* const* vtable;  // entry 0 destructor, 1 event handler, 2..34 the base's methods
  uint32_t hostWord;          // kDialogObjectMagic while the object is built
};

constexpr uint32_t kDialogObjectMagic = 0x574C4447;  // "GDLW"

// Calls the dialog object's event handler (virtual table entry 1) for an event of the given
// dialog run (DialogRunCount), as the dialog service does (host/torvel/dialog_probe.cpp: through
// the contract probe when one is set).
int32_t CallDialogEvent(void* dialog, int32_t run, int16_t item, int16_t eventCode);

// Which base method ran last (entry number) and how many ran: for tests of the virtual table.
int32_t LastDialogMethodEntry();
int32_t DialogMethodCalls();

}  // namespace torvel

// How the dialog service reaches a dialog object's event handler: directly through entry 1 of the
// object's virtual table, or, with a contract probe set (zolt-host --probe), through the probe,
// which makes the call with its own declaration of the host's dialog class. The probe is handed
// each dialog run's object once, before the run's first event.
#include "host/torvel/control.h"
#include "host/torvel/dialog_base.h"

namespace {

struct DialogProbe {
  TorvelDialogInspector inspect = nullptr;
  TorvelDialogEventCall event = nullptr;
  int32_t inspectedRun = 0;  // the dialog run whose object the probe has seen
} g_probe;

}  // namespace

TORVEL_CONTROL void TorvelSetDialogProbe(TorvelDialogInspector inspect,
                                         TorvelDialogEventCall event) {
  g_probe = DialogProbe{inspect, event, 0};
}

namespace torvel {

int32_t CallDialogEvent(void* dialog, int32_t run, int16_t item, int16_t eventCode) {
  if (g_probe.event) {
    if (g_probe.inspect && g_probe.inspectedRun != run) {
      g_probe.inspectedRun = run;
      g_probe.inspect(dialog);
    }
    return g_probe.event(dialog, item, eventCode);
  }
  using Handler = int32_t(ZOLT_THISCALL*)(void*, int16_t, int16_t);
  auto* header = static_cast<DialogObjectHeader*>(dialog);
  return reinterpret_cast<Handler>(const_cast<void*>(header->vtable[1]))(dialog, item, eventCode);
}

}  // namespace torvel

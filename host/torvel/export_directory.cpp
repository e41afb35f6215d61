// The native export directory of the reference host: every service under its ordinal, the way
// TORVEL.dll's export table (torvel.def) has them. Ordinals a data set marks missing are cleared
// here before a plug-in is loaded (see MarkOrdinalMissing).
#include "host/torvel/export_directory.h"

#include "host/platform/host_os.h"
#include "host/platform/visibility.h"
#include "host/torvel/services.h"
#include "platform/platform.h"

#define TORVEL_EXPORT_ENTRY(slot, ordinal, name, conv, result, params) \
  {ordinal, reinterpret_cast<void*>(&Torvel_##name)},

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

void RestoreAllOrdinals() {
  for (int i = 0; i < kServiceCount; ++i) ZoltOrdinalExports[i] = kServices[i];
  os::RestoreExportTable();
}

void MarkOrdinalMissing(uint16_t ordinal) {
  for (int i = 0; i < kServiceCount; ++i)
    if (ZoltOrdinalExports[i].ordinal == ordinal) ZoltOrdinalExports[i].address = nullptr;
  os::RemoveExportedOrdinal(ordinal);
}

}  // namespace torvel

// Placeholder: the services of this part are not built yet. Each stops the process with a
// message naming its ordinal, so nothing pretends to work.
#include "host/services.h"
#include "host/state.h"

using namespace zolt;

extern "C" int16_t ZOLT_CDECL Torvel_HostProfileV(int32_t mode, const char* section, const char* key, const char* format, va_list args) { torvel::ServiceFault(52224, "not built yet"); }

namespace torvel {
void ConfigureSettings(const TorvelSetup&) {}
}  // namespace torvel

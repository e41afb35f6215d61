// The core services of the reference host: the plug-in acceptance check, the interface version,
// menu commands, mode flags, the automatic-mode flag, the callback, and the services a plug-in
// must never call; with what the data set's host section and --auto set of them.
#include <algorithm>
#include <cstring>
#include <map>

#include "host/torvel/services.h"
#include "host/torvel/state.h"

using namespace zolt;

namespace {

// Keeps the state the core services answer from in one object, g_core, filled from the data set's
// host section and then changed by the plug-in's own calls. ResetCore has to run before
// ConfigureCore, as TorvelConfigure does it: ConfigureCore sets the host section and both flags
// but leaves the registered commands alone, so only the reset drops those of an earlier setup.
struct CoreState {
  torvel::HostSection host;
  int32_t autoMode = 0;
  uint32_t modeFlags = 0;
  std::map<uint16_t, const CommandRegistration*> commands;
} g_core;

}  // namespace

namespace torvel {

void ResetCore() { g_core = CoreState{}; }

void ConfigureCore(const HostSection& host, bool autoMode) {
  g_core.host = host;
  g_core.autoMode = autoMode ? 1 : 0;
  // The flags in use are a copy: Torvel_HostSetModeFlag changes this one, while host.modeFlags
  // keeps the value from the data set.
  g_core.modeFlags = host.modeFlags;
}

const CommandRegistration* RegisteredCommand(uint16_t command) {
  auto it = g_core.commands.find(command);
  return it == g_core.commands.end() ? nullptr : it->second;
}

}  // namespace torvel

// ---- Acceptance and version ----------------------------------------------------------------

extern "C" int32_t ZOLT_CDECL Torvel_HostCheckModule(void* instance, char* reason, int32_t size) {
  if (!instance) torvel::ServiceFault(zolt::kOrdinal_HostCheckModule,
      "no module instance handle given");
  if (g_core.host.acceptsModule) return 0;
  if (reason && size > 0) {
    // Cuts the reason to leave room for the terminator: with size 8, a reason of 20 bytes gives 7
    // bytes and a zero at index 7. With size 1 only the terminator is written.
    std::size_t n = std::min<std::size_t>(g_core.host.rejectReason.size(), size_t(size) - 1);
    std::memcpy(reason, g_core.host.rejectReason.data(), n);
    reason[n] = 0;
  }
  return 1;
}

extern "C" int32_t ZOLT_CDECL Torvel_HostInterfaceVersion() { return g_core.host.interfaceVersion; }

extern "C" int32_t ZOLT_CDECL Torvel_HostCallback(int32_t, int32_t) { return 0; }

// ---- Menu commands ---------------------------------------------------------------------------

extern "C" int32_t ZOLT_CDECL Torvel_HostAddCommand(const CommandRegistration* record) {
  if (!record || !record->title || !record->handler)
    torvel::ServiceFault(zolt::kOrdinal_HostAddCommand,
        "command registration without title or handler");
  // Only the low 16 bits count, to match the uint16_t that lookup and removal take: 0x12345 is
  // kept as 0x2345.
  uint16_t command = static_cast<uint16_t>(record->command & 0xFFFF);
  // The map keeps the caller's pointer, not a copy, so the record must outlive its registration. A
  // second record for the same number replaces the first.
  g_core.commands[command] = record;
  torvel::RecordUserEvent("menu-add", {torvel::NumberField("command", command),
                                       torvel::TextField("title", record->title)});
  return 1;
}

extern "C" int32_t ZOLT_CDECL Torvel_HostRemoveCommand(uint16_t command) {
  bool had = g_core.commands.erase(command) > 0;
  // Recorded even when nothing was registered under the number, with registered as 0, so a
  // needless removal shows too.
  torvel::RecordUserEvent("menu-remove", {torvel::NumberField("command", command),
                                          torvel::NumberField("registered", had ? 1 : 0)});
  return had ? 1 : 0;
}

// ---- Mode flags ------------------------------------------------------------------------------

extern "C" uint32_t ZOLT_CDECL Torvel_HostGetModeFlags() { return g_core.modeFlags; }

// Touches only the bits in mask: with flags 0x7, mask 0x6 and on 0, 0x1 is left.
extern "C" void ZOLT_CDECL Torvel_HostSetModeFlag(uint32_t mask, int32_t on) {
  if (on)
    g_core.modeFlags |= mask;
  else
    g_core.modeFlags &= ~mask;
}

// Hands out the address of the live flag, so a write through it changes the state itself. The
// address outlasts a reset, since ResetCore assigns into g_core in place.
extern "C" int32_t* ZOLT_CDECL Torvel_HostAutoModeFlag() { return &g_core.autoMode; }

// ---- Services the plug-in binds but never calls -----------------------------------------------

#define TORVEL_NEVER_CALLED(ordinal)                                              \
  extern "C" void ZOLT_CDECL Torvel_HostService##ordinal() {                      \
    torvel::ServiceFault(ordinal, "called, but a plug-in never calls this service"); \
  }
TORVEL_NEVER_CALLED(40008)
TORVEL_NEVER_CALLED(41611)
TORVEL_NEVER_CALLED(41613)
TORVEL_NEVER_CALLED(30005)
TORVEL_NEVER_CALLED(38417)
TORVEL_NEVER_CALLED(52029)
TORVEL_NEVER_CALLED(38511)
TORVEL_NEVER_CALLED(52016)
TORVEL_NEVER_CALLED(41399)
TORVEL_NEVER_CALLED(52015)
#undef TORVEL_NEVER_CALLED

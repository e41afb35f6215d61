// The core of the reference host: its configuration, the plug-in acceptance check, the interface
// version, menu commands, mode flags, the automatic-mode flag, the callback, and the services a
// plug-in must never call.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "host/screen/codepage.h"
#include "host/torvel/export_directory.h"
#include "host/screen/progress.h"
#include "host/torvel/services.h"
#include "host/torvel/state.h"

using namespace zolt;

namespace {

struct CoreState {
  torvel::HostSection host;
  int32_t autoMode = 0;
  uint32_t modeFlags = 0;
  std::map<uint16_t, const CommandRegistration*> commands;
} g_core;

}  // namespace

namespace torvel {

[[noreturn]] void ServiceFault(uint16_t ordinal, const char* what) {
  std::fflush(stdout);
  std::fprintf(stderr, "TORVEL: service %u: %s\n", unsigned(ordinal), what);
  std::fflush(stderr);
  std::abort();
}

}  // namespace torvel

// ---- Acceptance and version ----------------------------------------------------------------

extern "C" int32_t ZOLT_CDECL Torvel_HostCheckModule(void* instance, char* reason, int32_t size) {
  if (!instance) torvel::ServiceFault(zolt::kOrdinal_HostCheckModule,
      "no module instance handle given");
  if (g_core.host.acceptsModule) return 0;
  if (reason && size > 0) {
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
  uint16_t command = static_cast<uint16_t>(record->command & 0xFFFF);
  g_core.commands[command] = record;
  torvel::RecordUserEvent("menu-add", {torvel::NumberField("command", command),
                                       torvel::TextField("title", record->title)});
  return 1;
}

extern "C" int32_t ZOLT_CDECL Torvel_HostRemoveCommand(uint16_t command) {
  bool had = g_core.commands.erase(command) > 0;
  torvel::RecordUserEvent("menu-remove", {torvel::NumberField("command", command),
                                          torvel::NumberField("registered", had ? 1 : 0)});
  return had ? 1 : 0;
}

// ---- Mode flags ------------------------------------------------------------------------------

extern "C" uint32_t ZOLT_CDECL Torvel_HostGetModeFlags() { return g_core.modeFlags; }

extern "C" void ZOLT_CDECL Torvel_HostSetModeFlag(uint32_t mask, int32_t on) {
  if (on)
    g_core.modeFlags |= mask;
  else
    g_core.modeFlags &= ~mask;
}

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

// ---- Control interface -----------------------------------------------------------------------

namespace {

int32_t Fail(char* error, int32_t errorSize, const std::string& message) {
  if (error && errorSize > 0) std::snprintf(error, errorSize, "%s", message.c_str());
  return 2;
}

}  // namespace

TORVEL_CONTROL int32_t TorvelConfigure(const TorvelSetup* setup, char* error, int32_t errorSize) {
  static const TorvelSetup kNone{};
  const TorvelSetup& s = setup ? *setup : kNone;
  std::string message;

  g_core = CoreState{};
  torvel::ConfigureUserOutput(s);
  torvel::ConfigureRunReport();
  torvel::ConfigureProgress(s);
  torvel::ConfigureMemory(s);
  if (!torvel::ConfigureFiles(s, &message)) return Fail(error, errorSize, message);
  if (!torvel::ConfigureClock(s, &message)) return Fail(error, errorSize, message);
  torvel::ConfigureSettings();
  if (!torvel::ConfigureDialog(s, &message)) return Fail(error, errorSize, message);

  std::vector<int32_t> excluded;
  if (!torvel::LoadDataSet(s.dataFile, &g_core.host, &excluded, &message))
    return Fail(error, errorSize, message);
  torvel::SetExcludedCategories(excluded);

  g_core.autoMode = s.autoMode ? 1 : 0;
  g_core.modeFlags = g_core.host.modeFlags;

  torvel::RestoreAllOrdinals();
  for (uint16_t ordinal : g_core.host.missingOrdinals) torvel::MarkOrdinalMissing(ordinal);
  return 0;
}

TORVEL_CONTROL TorvelCommandHandler TorvelRegisteredCommand(uint16_t command) {
  auto it = g_core.commands.find(command);
  if (it == g_core.commands.end()) return nullptr;
  return reinterpret_cast<TorvelCommandHandler>(it->second->handler);
}

TORVEL_CONTROL void TorvelGetStats(TorvelStats* stats) {
  *stats = TorvelStats{};
  torvel::MemoryStats(stats);
  torvel::FileStats(stats);
  stats->messages = torvel::UserMessageCount();
}

TORVEL_CONTROL void TorvelFinish() {
  torvel::EndProgressLine();
  torvel::FinishUserOutput();
}

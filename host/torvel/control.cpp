// The control interface (control.h): TorvelConfigure resets every part of the host and sets each
// up from the host program's setup, the data set among them; the counters and the end of a run.
// It stands above the service files and is called by none of them.
#include <cstdio>
#include <string>
#include <vector>

#include "host/screen/progress.h"
#include "host/torvel/control.h"
#include "host/torvel/export_directory.h"
#include "host/torvel/state.h"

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

  torvel::ResetCore();
  torvel::ConfigureUserOutput(s);
  torvel::ConfigureRunReport();
  torvel::ConfigureProgress(s.quiet != 0);
  torvel::ConfigureMemory(s);
  if (!torvel::ConfigureFiles(s, &message)) return Fail(error, errorSize, message);
  if (!torvel::ConfigureClock(s, &message)) return Fail(error, errorSize, message);
  torvel::ConfigureSettings();
  if (!torvel::ConfigureDialog(s, &message)) return Fail(error, errorSize, message);

  torvel::HostSection host;
  std::vector<int32_t> excluded;
  if (!torvel::LoadDataSet(s.dataFile, &host, &excluded, &message))
    return Fail(error, errorSize, message);
  torvel::SetExcludedCategories(excluded);
  torvel::ConfigureCore(host, s.autoMode != 0);

  torvel::RestoreAllOrdinals();
  for (uint16_t ordinal : host.missingOrdinals) torvel::MarkOrdinalMissing(ordinal);
  return 0;
}

TORVEL_CONTROL TorvelCommandHandler TorvelRegisteredCommand(uint16_t command) {
  const zolt::CommandRegistration* registered = torvel::RegisteredCommand(command);
  if (!registered) return nullptr;
  return reinterpret_cast<TorvelCommandHandler>(registered->handler);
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

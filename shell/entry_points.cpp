// The four entry points the host calls by ordinal, the menu command's registration record and the
// one-time install notice.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "contract/host_calls.h"
#include "contract/mazovia.h"
#include "contract/settings_modes.h"
#include "export/export_command.h"
#include "files/checked_format.h"
#include "shell/module_state.h"

namespace zolt {

namespace {

constexpr auto kTitle = mazovia::Encode("Export danych ZOLT");
static_assert(kTitle.size() == 18, "the host's name buffer holds the title and its terminator");

constexpr auto kInstalledFormat = mazovia::Encode("Zainstalowano wtyczkę do programu:\n%s");
constexpr const char* kSettingsSection = "ExportZOLT";
constexpr const char* kAskSetting = "Pytaj";
constexpr int32_t kInstallNoticeNumber = 1668;

constexpr uint16_t kRegistrationHostValue = 0x4308;
constexpr uint32_t kSignature = 0xB669FD2Eu;

// Handed to the host, which keeps the address for as long as the command is registered.
const CommandRegistration kRegistration = {
    0, kRegistrationHostValue, kTitle.c_str(), kCommandNumber, &OnExportCommand, 0,
};

// The "Pytaj" setting through the host's settings store, which takes its arguments as a va_list.
int16_t AskSetting(int32_t mode, ...) {
  va_list args;
  va_start(args, mode);
  const int16_t result = HostProfileV(mode, kSettingsSection, kAskSetting, "%d", args);
  va_end(args);
  return result;
}

// Shown until the host's notice says not to ask again ("Pytaj" not 0); a setting that cannot be
// read counts as a notice not yet shown.
void ShowInstallNotice() {
  int stored = 0;
  if (AskSetting(kSettingsRead, &stored) != 0)
    stored = 0;
  else if (static_cast<int16_t>(stored) != 0)
    return;

  char text[128];
  FormatChecked<kInstalledFormat>(text, sizeof text, CommandTitle);
  int16_t value = static_cast<int16_t>(stored);
  HostNoticeBox(kInstallNoticeNumber, &value, 0, text);
  AskSetting(kSettingsWrite, static_cast<int>(value));
}

}  // namespace

const char* const CommandTitle = kTitle.c_str();

const CommandRegistration* CommandRegistrationRecord() { return &kRegistration; }

bool HostAccepted = false;

namespace {

// The checks of 30001 in their order; true when the plug-in can work with this host.
bool HostFits() {
  // A host that lacks any service is refused before anything calls through an empty slot; the
  // diagnostics name what is missing.
  if (MissingOrdinalCount != 0) return false;
  if (HostCheckModule(OwnInstance, nullptr, 0) != 0) return false;
  if (HostInterfaceVersion() != kInterfaceVersion) return false;
  return CheckRecordSizes() == 0;
}

}  // namespace

// 30001: initialise (0 = fits this host, -1 = cannot work with it), or, with a null callback,
// remove the menu command again.
int32_t ZOLT_CDECL EntryInitialize(HostCallback callback, char* nameBuffer) {
  if (!callback) {
    if (HostImportTable[kSlot_HostRemoveCommand]) HostRemoveCommand(kCommandNumber);
    return 0;
  }
  CurrentHostCallback = callback;
  if (nameBuffer) std::memcpy(nameBuffer, CommandTitle, kNameBufferSize);
  HostAccepted = HostFits();
  return HostAccepted ? 0 : -1;
}

// 30008: flag 0 registers the command and shows the install notice; any other flag explains
// why the plug-in cannot be used.
int32_t ZOLT_CDECL EntryActivate(int32_t flag) {
  if (flag != 0) {
    RunStartupDiagnostics();
    return 0;
  }
  // Without a 30001 that accepted the host, its versions and records were never checked (or
  // failed the checks): nothing may be registered, whatever the host calls next.
  if (!HostAccepted) return 0;
  HostAddCommand(&kRegistration);
  // Nobody answers a box in the host's automatic mode, and a modal one would hold up an
  // unattended start; "Pytaj" stays as it is, so the first interactive start shows the notice.
  if (*HostAutoModeFlag() == 0) ShowInstallNotice();
  return 0;
}

int32_t ZOLT_CDECL EntryIdle() { return 0; }

uint32_t ZOLT_CDECL EntrySignature(int32_t) { return kSignature; }

}  // namespace zolt

// zolt-host, the reference host program: loads TORVEL first and the plug-in after it, the way the
// real host does, and drives the plug-in through its entry points, bound by ordinal:
//   30001 (host callback 30006, 19-byte name buffer)
//     0: 30008(0), 30009(), 30010(0), the registered command once per --runs, 30001(null) -> exit 0
//    -1: 30008(1), the diagnostics -> exit 3
// Exit codes: 0 the command ran and every run completed its export; 1 the plug-in registered no
// command; 2 bad usage or data set; 3 the plug-in refused; 4 a library could not be loaded or
// lacks an entry point; 5 the command ran but a run did not complete its export (no summary, or
// the incomplete-export notice; a dialog the user cancelled is no failure); 6 a call made through
// the contract probe (--probe) broke the contract (the probe's log names it).
//
// What a user would see goes to standard output (TORVEL prints it). The host program's own
// progress lines go to standard error, unless --quiet; the plug-in's messages other than the
// summary, and why a run did not complete, go there always.
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/torvel/control.h"
#include "host/zolt_host/command_timer.h"
#include "host/zolt_host/options.h"
#include "host/platform/program_os.h"
#include "host/zolt_host/probe.h"
#include "platform/platform.h"
#include "contract/host_services.h"
#include "contract/module_entry_points.h"

namespace {

using zolt::platform::ModuleHandle;

using ConfigureFn = int32_t (*)(const TorvelSetup*, char*, int32_t);
using RegisteredCommandFn = TorvelCommandHandler (*)(uint16_t);
using GetStatsFn = void (*)(TorvelStats*);
using FinishFn = void (*)();
using TakeRunReportFn = void (*)(TorvelRunReport*);
using TakeNoteFn = int32_t (*)(char*, int32_t);

using zolt::kCommandNumber;
using zolt::kNameBufferSize;

enum Exit { kRan = 0, kNoCommand = 1, kBadUsage = 2, kRefused = 3, kNotLoaded = 4, kIncomplete = 5,
             kProbeFault = 6, kInterrupted = 130 };

bool g_quiet = false;
zolt_host::Probe g_probe;  // loaded under --probe

// One line of zolt-host's own on standard error, after what a user would see so far.
void SayV(const char* format, va_list args) {
  std::fflush(stdout);
  std::fputs("zolt-host: ", stderr);
  std::vfprintf(stderr, format, args);
  std::fputc('\n', stderr);
}

void Say(const char* format, ...) {
  va_list args;
  va_start(args, format);
  SayV(format, args);
  va_end(args);
}

void Progress(const char* format, ...) {
  if (g_quiet) return;
  va_list args;
  va_start(args, format);
  SayV(format, args);
  va_end(args);
}

int Fail(int code, const char* format, ...) {
  va_list args;
  va_start(args, format);
  SayV(format, args);
  va_end(args);
  return code;
}

// The name the plug-in wrote, printable: bytes outside ASCII as \xNN.
std::string ShownName(const char* buffer) {
  std::string shown;
  for (int i = 0; i < kNameBufferSize && buffer[i]; ++i) {
    unsigned char c = static_cast<unsigned char>(buffer[i]);
    if (c >= 0x20 && c < 0x7F) {
      shown += char(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      shown += hex;
    }
  }
  return shown;
}

struct Torvel {
  ModuleHandle module = nullptr;
  ConfigureFn configure = nullptr;
  RegisteredCommandFn registeredCommand = nullptr;
  GetStatsFn getStats = nullptr;
  FinishFn finish = nullptr;
  TakeRunReportFn takeRunReport = nullptr;
  TakeNoteFn takeNote = nullptr;
};

struct Plugin {
  zolt::EntryInitialize_fn initialize = nullptr;
  zolt::EntryActivate_fn activate = nullptr;
  zolt::EntryIdle_fn idle = nullptr;
  zolt::EntrySignature_fn signature = nullptr;
};

template <typename Fn>
Fn ByName(ModuleHandle module, const char* name) {
  return reinterpret_cast<Fn>(zolt::platform::ProcByName(module, name));
}

template <typename Fn>
Fn ByOrdinal(ModuleHandle module, uint16_t ordinal) {
  return reinterpret_cast<Fn>(zolt::platform::ProcByOrdinal(module, ordinal));
}

// What TORVEL noted since the last call, each line after what names its place ("run 2: ").
void SayNotes(const Torvel& torvel, const std::string& place) {
  char note[4096];
  while (torvel.takeNote(note, sizeof note)) Say("%s%s", place.c_str(), note);
}

// Whether the run that just ended completed its export, saying why not.
bool RunCompleted(const Torvel& torvel, int run) {
  TorvelRunReport report{};
  torvel.takeRunReport(&report);
  SayNotes(torvel, "run " + std::to_string(run) + ": ");
  if (report.cancelledDialogs > 0 && report.summaries == 0) return true;
  if (report.summaries == 0) {
    Say("run %d did not complete: the plug-in sent no export summary", run);
    return false;
  }
  // In automatic mode the log is the only record of an export: one whose summary it lacks is
  // not on record, and the next step (a transfer, a check) would take the folder on trust.
  if (report.unstoredSummaries > 0) {
    Say("run %d did not complete: its export summary could not be stored in the log", run);
    return false;
  }
  if (report.incompleteNotices > 0) {
    Say("run %d did not complete: the plug-in reported the export incomplete", run);
    return false;
  }
  return true;
}

// Ends what TORVEL keeps open and reports host memory the plug-in did not give back.
int Finish(const Torvel& torvel, int code) {
  SayNotes(torvel, "");
  TorvelStats stats{};
  torvel.getStats(&stats);
  torvel.finish();
  if (g_probe.failures && g_probe.failures() != 0) {
    std::fprintf(stderr, "zolt-host: %d call(s) through the probe broke the contract (see its log)\n",
                 int(g_probe.failures()));
    if (code == kRan) code = kProbeFault;
  }
  if (stats.liveBlocks != 0)
    std::fprintf(stderr, "zolt-host: %d block(s) of host memory not given back\n",
                 int(stats.liveBlocks));
  return code;
}

int RunHost(const zolt_host::Options& options) {
  char error[2048] = {};
  Torvel torvel;
  torvel.module = zolt::platform::LoadModule(options.torvelPath.c_str(), error, sizeof error);
  if (!torvel.module)
    return Fail(kNotLoaded, "cannot load the TORVEL library %s: %s", options.torvelPath.c_str(),
                error);
  torvel.configure = ByName<ConfigureFn>(torvel.module, "TorvelConfigure");
  torvel.registeredCommand = ByName<RegisteredCommandFn>(torvel.module, "TorvelRegisteredCommand");
  torvel.getStats = ByName<GetStatsFn>(torvel.module, "TorvelGetStats");
  torvel.finish = ByName<FinishFn>(torvel.module, "TorvelFinish");
  torvel.takeRunReport = ByName<TakeRunReportFn>(torvel.module, "TorvelTakeRunReport");
  torvel.takeNote = ByName<TakeNoteFn>(torvel.module, "TorvelTakeNote");
  if (!torvel.configure || !torvel.registeredCommand || !torvel.getStats || !torvel.finish ||
      !torvel.takeRunReport || !torvel.takeNote)
    return Fail(kNotLoaded, "%s is not a TORVEL library: its control interface is missing",
                options.torvelPath.c_str());

  // By its UTF-8 name, so that on Windows the wide call opens it (a narrow one takes the system's
  // code page).
  const std::u8string transcript(options.transcript.begin(), options.transcript.end());
  if (!options.transcript.empty() &&
      !std::ofstream(std::filesystem::path(transcript), std::ios::binary))
    return Fail(kBadUsage, "--transcript: cannot create %s", options.transcript.c_str());
  TorvelSetup setup = options.Setup();
  if (torvel.configure(&setup, error, sizeof error) != 0) {
    torvel.finish();
    return Fail(kBadUsage, "%s", error);
  }

  ModuleHandle module = zolt::platform::LoadModule(options.modulePath.c_str(), error, sizeof error);
  if (!module)
    return Finish(torvel, Fail(kNotLoaded, "cannot load the plug-in %s: %s",
                               options.modulePath.c_str(), error));
  Plugin plugin;
  plugin.initialize = ByOrdinal<zolt::EntryInitialize_fn>(module, zolt::kEntryInitializeOrdinal);
  plugin.activate = ByOrdinal<zolt::EntryActivate_fn>(module, zolt::kEntryActivateOrdinal);
  plugin.idle = ByOrdinal<zolt::EntryIdle_fn>(module, zolt::kEntryIdleOrdinal);
  plugin.signature = ByOrdinal<zolt::EntrySignature_fn>(module, zolt::kEntrySignatureOrdinal);
  if (!plugin.initialize || !plugin.activate || !plugin.idle || !plugin.signature)
    return Finish(torvel, Fail(kNotLoaded, "the plug-in %s lacks one of the entry points 30001, "
                               "30008, 30009, 30010", options.modulePath.c_str()));
  Progress("loaded %s and %s", options.torvelPath.c_str(), options.modulePath.c_str());
  if (!options.home.empty() && !zolt_host::EnterFolder(options.home))
    return Finish(torvel, Fail(kBadUsage, "--home: cannot enter the folder %s", options.home.c_str()));
  if (!options.probePath.empty()) {
    std::string why;
    const std::string log = options.probeLog.empty() ? "ZoltProbe.log" : options.probeLog;
    if (!zolt_host::AttachProbe(options.probePath, log, module, torvel.module, &g_probe, &why))
      return Finish(torvel, Fail(kNotLoaded, "--probe: %s", why.c_str()));
    plugin.initialize = reinterpret_cast<zolt::EntryInitialize_fn>(g_probe.entries[0]);
    plugin.activate = reinterpret_cast<zolt::EntryActivate_fn>(g_probe.entries[1]);
    plugin.idle = reinterpret_cast<zolt::EntryIdle_fn>(g_probe.entries[2]);
    plugin.signature = reinterpret_cast<zolt::EntrySignature_fn>(g_probe.entries[3]);
    Progress("the plug-in is called through the probe %s, log %s", options.probePath.c_str(),
             log.c_str());
  }

  auto callback = ByOrdinal<zolt::HostCallback>(torvel.module, zolt::kHostCallbackOrdinal);
  char name[kNameBufferSize] = {};
  const int32_t initialized = plugin.initialize(callback, name);
  Progress("entry 30001: %d, name \"%s\"", int(initialized), ShownName(name).c_str());

  if (initialized != 0) {
    const int32_t shown = plugin.activate(1);
    Progress("entry 30008(1): %d", int(shown));
    return Finish(torvel, Fail(kRefused, "the plug-in refused to work with this host (30001 "
                               "returned %d)", int(initialized)));
  }

  Progress("entry 30008(0): %d", int(plugin.activate(0)));
  Progress("entry 30009: %d", int(plugin.idle()));
  Progress("entry 30010: 0x%08X", unsigned(plugin.signature(0)));

  TorvelCommandHandler handler = torvel.registeredCommand(kCommandNumber);
  if (!handler) {
    plugin.initialize(nullptr, nullptr);
    return Finish(torvel, Fail(kNoCommand, "the plug-in registered no command %u",
                               unsigned(kCommandNumber)));
  }
  SayNotes(torvel, "");  // anything said before the first run belongs to none
  TorvelRunReport beforeRuns{};
  torvel.takeRunReport(&beforeRuns);
  int incompleteRuns = 0;
  for (int run = 1; run <= options.runs; ++run) {
    zolt_host::CommandTiming timing;
    const int32_t result =
        options.timeCommand ? zolt_host::RunCommandTimed(handler, &timing)
        : g_probe.runCommand ? g_probe.runCommand(handler)
                             : handler();
    if (options.timeCommand) zolt_host::PrintCommandTiming(run, timing);
    Progress("command %u, run %d: %d", unsigned(kCommandNumber), run, int(result));
    if (!RunCompleted(torvel, run)) ++incompleteRuns;
  }

  Progress("entry 30001(null): %d", int(plugin.initialize(nullptr, nullptr)));
  if (torvel.registeredCommand(kCommandNumber))
    Progress("command %u is still registered", unsigned(kCommandNumber));
  if (incompleteRuns > 0)
    return Finish(torvel, Fail(kIncomplete, "%d of %d run(s) did not complete the export",
                               incompleteRuns, options.runs));
  return Finish(torvel, kRan);
}

}  // namespace

int main(int argc, char** argv) {
  zolt_host::UseBinaryStandardStreams();
  // Ctrl-C: a code of its own (TORVEL's terminal front end ends with the same one, after giving
  // the terminal back).
  zolt_host::EndOnInterrupt(kInterrupted);
  zolt_host::Options options;
  int exitCode = 0;
  if (zolt_host::ParseCommandLine(zolt_host::Utf8Arguments(argc, argv), &options, &exitCode) ==
      zolt_host::ParseResult::kExit)
    return exitCode;
  g_quiet = options.quiet;
  return RunHost(options);
}

/*
 * Turns a probe library into a filled Probe through which the host can call the plug-in. Every
 * function is looked up by name first, in the probe and in the TORVEL library, and nothing is
 * called until all of them are found. Only then is the probe attached to both modules and its two
 * dialog callbacks given to TORVEL.
 */
#include "host/zolt_host/probe.h"

namespace zolt_host {

namespace {

using AttachFn = int32_t (*)(void* plugin, void* torvel, const char* logPath);
using SetDialogProbeFn = void (*)(TorvelDialogInspector inspect, TorvelDialogEventCall event);

void* Named(zolt::platform::ModuleHandle module, const char* name) {
  return reinterpret_cast<void*>(zolt::platform::ProcByName(module, name));
}

}  // namespace

bool AttachProbe(const std::string& probePath, const std::string& logPath,
                 zolt::platform::ModuleHandle plugin, zolt::platform::ModuleHandle torvel,
                 Probe* probe, std::string* error) {
  char reason[1024] = {};
  probe->module = zolt::platform::LoadModule(probePath.c_str(), reason, sizeof reason);
  if (!probe->module) {
    *error = "cannot load " + probePath + ": " + reason;
    return false;
  }
  // The order here fixes the index in probe->entries: 30001 is entries[0] and 30010 is entries[3].
  const char* const entryNames[4] = {"ProbeEntry30001", "ProbeEntry30008", "ProbeEntry30009",
                                     "ProbeEntry30010"};
  for (int i = 0; i < 4; ++i) probe->entries[i] = Named(probe->module, entryNames[i]);
  auto attach = reinterpret_cast<AttachFn>(Named(probe->module, "ProbeAttach"));
  probe->runCommand =
      reinterpret_cast<int32_t (*)(TorvelCommandHandler)>(Named(probe->module, "ProbeRunCommand"));
  probe->failures = reinterpret_cast<int32_t (*)()>(Named(probe->module, "ProbeFailures"));
  auto inspect = reinterpret_cast<TorvelDialogInspector>(Named(probe->module, "ProbeInspectDialog"));
  auto event = reinterpret_cast<TorvelDialogEventCall>(Named(probe->module, "ProbeDialogEvent"));
  auto setDialogProbe = reinterpret_cast<SetDialogProbeFn>(Named(torvel, "TorvelSetDialogProbe"));
  for (void* entry : probe->entries)
    if (!entry) *error = probePath + " is not a contract probe: an entry point's stand-in is missing";
  if (!attach || !probe->runCommand || !probe->failures || !inspect || !event)
    *error = probePath + " is not a contract probe: its interface is incomplete";
  if (!setDialogProbe) *error = "the TORVEL library cannot hand its dialogs to a probe";
  // The lookups report only through this text, a later one replacing an earlier, so *error must be
  // empty on entry: text left in it fails the call even when every name was found.
  if (!error->empty()) return false;
  if (attach(plugin, torvel, logPath.c_str()) != 0) {
    *error = "the probe cannot start (its log " + logPath + ", or the plug-in's entry points)";
    return false;
  }
  // Comes last, so TORVEL gets the callbacks only from a probe whose attach returned 0.
  setDialogProbe(inspect, event);
  return true;
}

}  // namespace zolt_host

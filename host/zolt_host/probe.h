// zolt-host --probe: the contract probe, a library built by another compiler for the MSVC ABI
// (probe/contract_probe.cpp). With it, zolt-host calls the plug-in's entry points and its menu
// command through the probe, and TORVEL's dialog service hands the dialog object to it; the
// probe logs every call it makes with its result.
#pragma once

#include <cstdint>
#include <string>

#include "host/torvel/control.h"
#include "platform/platform.h"

namespace zolt_host {

struct Probe {
  zolt::platform::ModuleHandle module = nullptr;
  // The probe's stand-ins for entry points 30001, 30008, 30009 and 30010, with their types.
  void* entries[4] = {};
  int32_t (*runCommand)(TorvelCommandHandler handler) = nullptr;
  int32_t (*failures)() = nullptr;  // checks of the probe that failed so far
};

// Loads the probe, has it bind the plug-in's entry points and open its log, and hands TORVEL's
// dialog service over to it. False with a reason when any of that fails.
bool AttachProbe(const std::string& probePath, const std::string& logPath,
                 zolt::platform::ModuleHandle plugin, zolt::platform::ModuleHandle torvel,
                 Probe* probe, std::string* error);

}  // namespace zolt_host

// The reference host's implementation of every service of the host contract. Each service Name
// of contract/host_services.h is implemented by Torvel_Name with exactly the contract's signature; the
// export directory (export_directory.cpp for the native build, torvel.def for Windows) publishes it under
// its ordinal.
#pragma once

#include "contract/host_services.h"

// The contract's types, as the service signatures name them.
using zolt::CommandRegistration;
using zolt::HostFileRef;
using zolt::HostStream;
using zolt::HostTable;

#define TORVEL_DECLARE_SERVICE(slot, ordinal, name, conv, result, params) \
  extern "C" result conv Torvel_##name params;
ZOLT_HOST_SERVICES(TORVEL_DECLARE_SERVICE)
#undef TORVEL_DECLARE_SERVICE

// Procedure 30006, the callback a plug-in finds at attach.
extern "C" int32_t ZOLT_CDECL Torvel_HostCallback(int32_t a, int32_t b);

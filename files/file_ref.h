// Files are opened through the host: the host opens the file and binds it to a file reference in
// the caller's storage; the caller takes the C stream out of it and ends the reference at once.
#pragma once

#include "contract/host_services.h"

namespace zolt {

// The caller's storage for a host file reference.
struct FileRefStorage {
  alignas(kHostObjectAlignment) unsigned char bytes[kFileRefSize];
  HostFileRef* get() { return reinterpret_cast<HostFileRef*>(bytes); }
};

// Opens name with mode through the host into ref; returns ref.
HostFileRef* OpenFileRef(HostFileRef* ref, const char* name, const char* mode);

// The whole pattern: open, release the stream, destroy the reference. Null when not opened.
HostStream* OpenHostStream(const char* name, const char* mode);

}  // namespace zolt

// Placeholder: host file references not built yet.
#include "files/file_ref.h"
namespace zolt {
HostFileRef* OpenFileRef(HostFileRef* ref, const char*, const char*) { return ref; }
HostStream* OpenHostStream(const char*, const char*) { return nullptr; }
}  // namespace zolt

// Placeholder: the services of this part are not built yet. Each stops the process with a
// message naming its ordinal, so nothing pretends to work.
#include "host/services.h"
#include "host/state.h"

using namespace zolt;

// A result is declared but no return follows, which holds only because ServiceFault does not come
// back; the other services below that promise a value rely on the same.
extern "C" uint32_t ZOLT_CDECL Torvel_HostFileWrite(const void* buffer, uint32_t size, uint32_t count, HostStream* stream) { torvel::ServiceFault(52308, "not built yet"); }
extern "C" int32_t ZOLT_CDECL Torvel_HostFileClose(HostStream * stream) { torvel::ServiceFault(52305, "not built yet"); }
extern "C" void ZOLT_CDECL Torvel_FileRefDestroy(HostFileRef * ref) { torvel::ServiceFault(22563, "not built yet"); }
extern "C" HostStream* ZOLT_CDECL Torvel_FileRefRelease(HostFileRef * ref) { torvel::ServiceFault(22567, "not built yet"); }
extern "C" void ZOLT_CDECL Torvel_FileRefInit(HostFileRef * ref, void* handle) { torvel::ServiceFault(22562, "not built yet"); }
extern "C" uint32_t ZOLT_CDECL Torvel_HostFileRead(void* buffer, uint32_t size, uint32_t count, HostStream* stream) { torvel::ServiceFault(52307, "not built yet"); }
extern "C" int32_t ZOLT_CDECL Torvel_HostAppendLog(const char* fileName, const char* line) { torvel::ServiceFault(52407, "not built yet"); }
extern "C" void* ZOLT_CDECL Torvel_HostFileOpen(HostFileRef * ref, const char* name, const char* mode, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { torvel::ServiceFault(52534, "not built yet"); }
// Variable arguments need the cdecl convention, in which the caller, who alone knows how many it
// passed, clears the stack.
extern "C" int32_t ZOLT_CDECL Torvel_HostFilePrintf(HostStream * stream, const char* format, ...) { torvel::ServiceFault(52541, "not built yet"); }

namespace torvel {
// Accepts any setup and leaves the string untouched.
bool ConfigureFiles(const TorvelSetup&, std::string*) { return true; }
// Writes nothing, so the caller's fields keep the values they had.
void FileStats(TorvelStats*) {}
// The static string is built on the first call and outlives it, so the returned reference stays
// valid.
const std::string& HomeFolder() { static std::string home = "."; return home; }
// The name must not be null, since a std::string is built from it.
std::string ResolveHostPath(const char* name) { return name; }
}  // namespace torvel

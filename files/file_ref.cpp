// Host file references: every file the plug-in reads or writes is opened by the host into a
// reference on the caller's stack, and the caller takes the stream out of it and ends the
// reference at once, whether the file was opened or not.
#include "files/file_ref.h"

#include "contract/host_calls.h"
#include "contract/service_arguments.h"

namespace zolt {

HostFileRef* OpenFileRef(HostFileRef* ref, const char* name, const char* mode) {
  void* handle =
      HostFileOpen(ref, name, mode, kFileOpenShare, kFileOpenFlags, kFileOpenNoTemplate, 0, 0, 0, 0);
  FileRefInit(ref, handle);
  return ref;
}

HostStream* OpenHostStream(const char* name, const char* mode) {
  FileRefStorage storage;
  HostFileRef* ref = OpenFileRef(storage.get(), name, mode);
  HostStream* stream = FileRefRelease(ref);
  FileRefDestroy(ref);
  return stream;
}

}  // namespace zolt

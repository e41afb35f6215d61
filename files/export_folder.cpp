#include "files/export_folder.h"

#include <cstddef>

#include "files/file_ref.h"
#include "platform/platform.h"
#include "shell/host_calls.h"

namespace zolt {

void MakeFoldersOfPath(const char* path, int (*makeFolder)(const char*)) {
  char work[kExportPathSize];
  HostCopyText(work, path, kExportPathSize - 1);
  if (work[0] == '\0') return;
  for (std::size_t i = 1; work[i] != '\0'; ++i) {
    if (work[i] != '\\' || work[i - 1] == ':') continue;
    work[i] = '\0';
    makeFolder(work);
    work[i] = '\\';
  }
}

HostStream* OpenExportFile(const char* path) {
  MakeFoldersOfPath(path, platform::MakeDirectory);
  return OpenHostStream(path, "wt");
}

}  // namespace zolt

// Opening an export file: every missing folder of its path is created first.
#pragma once

#include "contract/host_services.h"

namespace zolt {

constexpr int kExportPathSize = 260;  // a path of at most 259 characters

// Calls makeFolder for every folder named by path, outermost first: the text before each "\\"
// except one at position 0 (a leading backslash) and one right after ":" (a drive root). The
// last part, the file name, is never made a folder; "/" is not taken as a separator. The
// result of makeFolder is not looked at: a folder that exists already is simply passed over.
void MakeFoldersOfPath(const char* path, int (*makeFolder)(const char* folder));

// Creates the missing folders of path (converted to the host's code 3) and opens the file for
// writing in text mode through the host. Null when the file could not be opened; the caller
// closes the stream with HostFileClose.
HostStream* OpenExportFile(const char* path);

}  // namespace zolt

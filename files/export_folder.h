// Opening an export file: every missing folder of its path is created first.
#pragma once

#include "export/export_options.h"
#include "shell/host_api.h"

namespace zolt {

constexpr int kExportPathSize = 260;  // a path of at most 259 characters

// Calls makeFolder for every folder named by path, outermost first: the text before each "\\"
// except one at position 0 (a leading backslash) and one right after ":" (a drive root). The
// last part, the file name, is never made a folder; "/" is not taken as a separator. The
// result of makeFolder is not looked at: a folder that exists already is simply passed over.
void MakeFoldersOfPath(const char* path, int (*makeFolder)(const char* folder));

// Why the options name no usable export folder, as the message that tells the user; null when
// they do. An output path of nothing but blanks would put the folder in the root of the drive,
// and a byte below 0x20 in the path or the symbol breaks the summary's markup and INFO.TXT's
// one data line.
const char* ExportFolderRefusal(const ExportOptions& options);

// Creates the missing folders of path (converted to the host's code 3) and opens the file for
// writing in text mode through the host. Null when the file could not be opened; the caller
// closes the stream with HostFileClose.
HostStream* OpenExportFile(const char* path);

}  // namespace zolt

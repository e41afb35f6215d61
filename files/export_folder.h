// Opening an export file: every missing folder of its path is created first.
#pragma once

#include "contract/export_options.h"
#include "contract/host_services.h"
#include "platform/platform.h"

namespace zolt {

constexpr int kExportPathSize = 260;  // a path of at most 259 characters
// The export folder "OutputPath\\SYMBOL_DD-MM-YYYY" is at most 200 + 1 + 20 + 1 + 10 characters;
// its work folder adds 9, a file name in it at most 13.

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

// One run's hold on its export folder while it writes there. The files are written into the work
// folder inside the export folder and each is moved into place once it is complete, so the export
// folder only ever holds whole files; the lock in the work folder keeps a second run (another
// process, another host) out of the folder until the first has told its summary.
struct ExportFolderClaim {
  char work[kExportPathSize];      // the work folder, "<folder>\ZOLT.tmp"
  char lockFile[kExportPathSize];  // "<work>\ZOLT.lck"
  platform::FileLock lock;
};

enum class ClaimResult { kClaimed, kBusy, kFailed };

// Makes the export folder (converted to the host's code 3), its missing parents and the work
// folder, and takes the lock. kBusy: another run holds it; kFailed: the folders or the lock file
// cannot be made.
ClaimResult ClaimExportFolder(const char* folder, ExportFolderClaim* claim);

// Gives the lock back and removes the work folder when nothing else is in it.
void ReleaseExportFolder(ExportFolderClaim* claim);

// Creates the missing folders of path (converted to the host's code 3) and opens the file for
// writing in text mode through the host. Null when the file could not be opened; the caller
// closes the stream with HostFileClose.
HostStream* OpenExportFile(const char* path);

}  // namespace zolt

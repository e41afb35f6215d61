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

// One run's hold on its export folder while it writes there. The files are written into the work
// folder inside the export folder and each is moved into place once it is complete, so the export
// folder only ever holds whole files; the lock in the work folder keeps a second run (another
// process, another host) out of the folder until the first has told its summary. The marker
// stands in the work folder from the claim until the summary has been told, so that a run that
// ended in between (killed, the machine off) is known to the next one.
struct ExportFolderClaim {
  char folder[kExportPathSize];    // the export folder, in the host's code 3
  char work[kExportPathSize];      // the work folder, "<folder>\ZOLT.tmp"
  char lockFile[kExportPathSize];  // "<work>\ZOLT.lck"
  char marker[kExportPathSize];    // "<work>\ZOLT.run"
  platform::FileLock lock;
  // The last run into this folder did not finish: it left its marker or a work file, or the
  // folder lacks INFO.TXT beside other export files (see WriteClaimedFolder).
  bool lastRunUnfinished;
};

enum class ClaimResult { kClaimed, kBusy, kFailed, kWorkFolderBlocked };

// Makes the export folder (converted to the host's code 3), its missing parents and the work
// folder, takes the lock, looks whether the last run finished, clears what an earlier run left
// under the names of the work files (files or links: removed, never followed) and sets the marker.
// kBusy: another run holds it; kFailed: the folders, the lock file or the marker cannot be made;
// kWorkFolderBlocked: the work folder, or an entry under a work file's name in it, is something
// that cannot be removed without harm (a folder, or under wine a Linux link): nothing is written.
ClaimResult ClaimExportFolder(const char* folder, ExportFolderClaim* claim);

// Removes the marker, gives the lock back and removes the work folder when nothing else is in it.
void ReleaseExportFolder(ExportFolderClaim* claim);

// The file of that name in the export folder (both converted), or in the work folder.
void ExportFolderEntry(const char* folder, const char* fileName, char (&path)[kExportPathSize]);

// Creates the missing folders of path (converted to the host's code 3) and opens the file for
// writing in text mode through the host. Null when the file could not be opened; the caller
// closes the stream with HostFileClose.
HostStream* OpenExportFile(const char* path);

}  // namespace zolt

#include "files/export_folder.h"

#include <cstddef>
#include <cstdio>

#include "contract/host_calls.h"
#include "files/export_formats.h"
#include "files/file_ref.h"
#include "platform/platform.h"

namespace zolt {

namespace {

constexpr char kWorkFolderName[] = "ZOLT.tmp";
constexpr char kLockFileName[] = "ZOLT.lck";
constexpr char kMarkerFileName[] = "ZOLT.run";
// The names a run writes into the work folder and moves into the export folder, INFO.TXT last.
const char* const* ExportFileNames() {
  static const char* const kNames[] = {kProductsFile.FileName,       kCustomersFile.FileName,
                                       kInvoiceHeadersFile.FileName, kInvoiceLinesFile.FileName,
                                       kStockFile.FileName,          kInfoFileName};
  return kNames;
}
constexpr int kExportFiles = 6;
// A run that gives its lock back removes the work folder, which another run may just have made
// for itself: that run makes it again, a few times at most.
constexpr int kClaimAttempts = 4;

}  // namespace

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

void ExportFolderEntry(const char* folder, const char* fileName, char (&path)[kExportPathSize]) {
  std::snprintf(path, sizeof path, "%.241s\\%.12s", folder, fileName);
}

namespace {

bool Holds(const char* folder, const char* fileName) {
  char path[kExportPathSize];
  ExportFolderEntry(folder, fileName, path);
  return platform::EntryExists(path);
}

// A run takes INFO.TXT away before it moves its first file in and puts it back last, so a folder
// without it that holds another export file has files of more than one run.
bool LastRunUnfinished(const char* folder, const ExportFolderClaim& claim) {
  if (platform::EntryExists(claim.marker)) return true;
  bool otherFile = false;
  for (int f = 0; f < kExportFiles; ++f) {
    const char* name = ExportFileNames()[f];
    if (Holds(claim.work, name)) return true;
    if (name != kInfoFileName) otherFile = otherFile || Holds(folder, name);
  }
  return otherFile && !Holds(folder, kInfoFileName);
}

// Files or links left by an earlier run (or planted) under the names this run writes: removed, so
// that every work file is a new file of this run's, written through no link.
bool ClearWorkNames(const ExportFolderClaim& claim) {
  bool cleared = platform::RemoveFileOrLink(claim.marker) == 0;
  for (int f = 0; f < kExportFiles; ++f) {
    char path[kExportPathSize];
    ExportFolderEntry(claim.work, ExportFileNames()[f], path);
    cleared = platform::RemoveFileOrLink(path) == 0 && cleared;
  }
  return cleared;
}

}  // namespace

ClaimResult ClaimExportFolder(const char* folder, ExportFolderClaim* claim) {
  std::snprintf(claim->folder, sizeof claim->folder, "%s", folder);
  std::snprintf(claim->work, sizeof claim->work, "%.232s\\%s", folder, kWorkFolderName);
  ExportFolderEntry(claim->work, kLockFileName, claim->lockFile);
  ExportFolderEntry(claim->work, kMarkerFileName, claim->marker);
  claim->lock = platform::FileLock{};
  claim->lastRunUnfinished = false;
  for (int attempt = 0; attempt < kClaimAttempts; ++attempt) {
    // A file or a link standing as the work folder would take the files elsewhere.
    if (platform::RemoveUnlessRealFolder(claim->work) != 0) return ClaimResult::kWorkFolderBlocked;
    MakeFoldersOfPath(claim->lockFile, platform::MakeDirectory);
    switch (platform::TakeFileLock(claim->lockFile, &claim->lock)) {
      case platform::LockResult::kTaken:
        claim->lastRunUnfinished = LastRunUnfinished(folder, *claim);
        if (!ClearWorkNames(*claim)) {
          ReleaseExportFolder(claim);
          return ClaimResult::kWorkFolderBlocked;
        }
        if (platform::MakeNewFile(claim->marker) == 0) return ClaimResult::kClaimed;
        ReleaseExportFolder(claim);
        return ClaimResult::kFailed;
      case platform::LockResult::kHeldElsewhere: return ClaimResult::kBusy;
      case platform::LockResult::kFailed: break;
    }
  }
  return ClaimResult::kFailed;
}

void ReleaseExportFolder(ExportFolderClaim* claim) {
  // The marker goes while the lock is still held, so the next run never finds this run's.
  platform::RemoveFileOrLink(claim->marker);
  platform::GiveBackFileLock(claim->lockFile, &claim->lock);
  platform::RemoveEmptyFolder(claim->work);  // fails harmlessly when another run is inside
}

HostStream* OpenExportFile(const char* path) {
  MakeFoldersOfPath(path, platform::MakeDirectory);
  return OpenHostStream(path, "wt");
}

}  // namespace zolt

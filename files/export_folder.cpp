#include "files/export_folder.h"

#include <cstddef>
#include <cstdio>

#include "contract/host_calls.h"
#include "contract/mazovia.h"
#include "files/file_ref.h"
#include "platform/platform.h"

namespace zolt {

namespace {

constexpr auto kNoOutputPath = mazovia::Encode(
    "Nie podano ścieżki eksportu!\n"
    "Eksport nie został wykonany: wpisz ścieżkę w opcjach eksportu.");
constexpr auto kControlCharacters = mazovia::Encode(
    "Symbol albo ścieżka eksportu zawiera znaki sterujące!\n"
    "Eksport nie został wykonany: popraw je w opcjach eksportu.");

constexpr char kWorkFolderName[] = "ZOLT.tmp";
constexpr char kLockFileName[] = "ZOLT.lck";
// A run that gives its lock back removes the work folder, which another run may just have made
// for itself: that run makes it again, a few times at most.
constexpr int kClaimAttempts = 4;

template <std::size_t N>
bool AllBlank(const char (&field)[N]) {
  for (std::size_t i = 0; i < N && field[i] != 0; ++i)
    if (field[i] != ' ') return false;
  return true;
}

template <std::size_t N>
bool HoldsControlCharacter(const char (&field)[N]) {
  for (std::size_t i = 0; i < N && field[i] != 0; ++i)
    if (static_cast<unsigned char>(field[i]) < 0x20) return true;
  return false;
}

}  // namespace

const char* ExportFolderRefusal(const ExportOptions& options) {
  if (AllBlank(options.OutputPath)) return kNoOutputPath.c_str();
  if (HoldsControlCharacter(options.OutputPath) || HoldsControlCharacter(options.OurSymbol))
    return kControlCharacters.c_str();
  return nullptr;
}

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

ClaimResult ClaimExportFolder(const char* folder, ExportFolderClaim* claim) {
  std::snprintf(claim->work, sizeof claim->work, "%.232s\\%s", folder, kWorkFolderName);
  std::snprintf(claim->lockFile, sizeof claim->lockFile, "%.241s\\%s", claim->work, kLockFileName);
  claim->lock = platform::FileLock{};
  for (int attempt = 0; attempt < kClaimAttempts; ++attempt) {
    MakeFoldersOfPath(claim->lockFile, platform::MakeDirectory);
    switch (platform::TakeFileLock(claim->lockFile, &claim->lock)) {
      case platform::LockResult::kTaken: return ClaimResult::kClaimed;
      case platform::LockResult::kHeldElsewhere: return ClaimResult::kBusy;
      case platform::LockResult::kFailed: break;
    }
  }
  return ClaimResult::kFailed;
}

void ReleaseExportFolder(ExportFolderClaim* claim) {
  platform::GiveBackFileLock(claim->lockFile, &claim->lock);
  platform::RemoveEmptyFolder(claim->work);  // fails harmlessly when another run is inside
}

HostStream* OpenExportFile(const char* path) {
  MakeFoldersOfPath(path, platform::MakeDirectory);
  return OpenHostStream(path, "wt");
}

}  // namespace zolt

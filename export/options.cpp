// The options file ExportZOLT.dat: nothing but the 1342 bytes of the ExportOptions record, read
// and written whole through the host's file services.
#include <cstdio>
#include <cstring>

#include "contract/host_calls.h"
#include "contract/mazovia.h"
#include "export/export_object.h"
#include "files/file_ref.h"
#include "platform/platform.h"

namespace zolt {

namespace {

constexpr const char* kOptionsFileName = "ExportZOLT.dat";
// Where a save writes before it moves the record over the options file: a folder of this
// process's own, so that two saves at once never write into one file, and in it a file of the
// options file's own name, so that the host's fault settings by file name take the save as before.
constexpr const char* kNewFolderFormat = "ExportZOLT.%lu.new";
// Windows keeps a file that a save has just moved into place from other openers for a moment
// (the mover's handle): a load that finds the file but cannot open it tries again, for up to
// about half a second, rather than take the options as missing.
constexpr int kLoadAttempts = 50;
constexpr int kLoadPauseMs = 10;

constexpr auto kReadNotice = mazovia::Encode(
    "Błąd podczas czytania opcji raportu!\n Niektóre opcje zostaną zresetowane!");
constexpr auto kSaveNotice = mazovia::Encode(
    "Nie można otworzyc pliku z opcjami raportu!\n Niektóre opcje nie zostaną zapisane!");

// The file is outside input: a text field without a terminator gets one in its last byte, so no
// later copy or format reads past the field. A terminated field is left byte for byte as it was.
template <std::size_t N>
void TerminateWithinField(char (&field)[N]) {
  if (!std::memchr(field, 0, N)) field[N - 1] = 0;
}

}  // namespace

int32_t CExportZOLT::LoadOptions() {
  std::memset(&Options, 0, sizeof Options);
  HostStream* stream = OpenHostStream(kOptionsFileName, "rb");
  for (int attempt = 1;
       !stream && attempt < kLoadAttempts && platform::EntryExists(kOptionsFileName); ++attempt) {
    platform::Pause(kLoadPauseMs);
    stream = OpenHostStream(kOptionsFileName, "rb");
  }
  if (!stream) return 1;  // no options yet: all zero, nothing to say
  if (HostFileRead(&Options, 1, sizeof Options, stream) != sizeof Options) {
    LogMessage(kReadNotice.c_str());
    std::memset(&Options, 0, sizeof Options);
  }
  HostFileClose(stream);
  TerminateWithinField(Options.DateFrom);
  TerminateWithinField(Options.DateTo);
  TerminateWithinField(Options.OurSymbol);
  TerminateWithinField(Options.OutputPath);
  return 1;
}

// The record is written beside the options file and then moved over it in one step, as the host's
// own settings file is: a run that loads the options meanwhile (an automatic run of another
// process in the same host folder) reads the old record or the new one, whole, never a short
// file. A write, close or move that fails leaves the old file as it was, and the user hears of it
// rather than believing the options were kept. The bare names are the host's: both the host's file
// services and the move take them in the host's folder, which is the working folder the host runs
// in (as for a relative output path).
int32_t CExportZOLT::SaveOptions() {
  char newFolder[32], newFile[64];
  std::snprintf(newFolder, sizeof newFolder, kNewFolderFormat, platform::ProcessId());
  std::snprintf(newFile, sizeof newFile, "%s\\%s", newFolder, kOptionsFileName);
  platform::MakeDirectory(newFolder);
  HostStream* stream = OpenHostStream(newFile, "wb");
  if (!stream) {
    platform::RemoveEmptyFolder(newFolder);
    LogMessage(kSaveNotice.c_str());
    return 1;
  }
  const uint32_t written = HostFileWrite(&Options, sizeof Options, 1, stream);
  const int32_t closed = HostFileClose(stream);
  // A run loading the options has the file open for the moment of one read.
  const bool moved = written == 1 && closed == 0 &&
                     platform::MoveFileOverWhenFree(newFile, kOptionsFileName) == 0;
  if (!moved) platform::RemoveOneFile(newFile);
  platform::RemoveEmptyFolder(newFolder);
  if (!moved) LogMessage(kSaveNotice.c_str());
  return 1;
}

}  // namespace zolt

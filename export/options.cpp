// The options file ExportZOLT.dat: nothing but the 1342 bytes of the ExportOptions record, read
// and written whole through the host's file services.
#include <cstring>

#include "contract/host_calls.h"
#include "contract/mazovia.h"
#include "export/export_object.h"
#include "files/file_ref.h"

namespace zolt {

namespace {

constexpr const char* kOptionsFileName = "ExportZOLT.dat";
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

// A write or close that fails leaves the file incomplete: the user hears of it, as of a file that
// cannot be opened, rather than believing the options were kept.
int32_t CExportZOLT::SaveOptions() {
  HostStream* stream = OpenHostStream(kOptionsFileName, "wb");
  if (!stream) {
    LogMessage(kSaveNotice.c_str());
    return 1;
  }
  const uint32_t written = HostFileWrite(&Options, sizeof Options, 1, stream);
  const int32_t closed = HostFileClose(stream);
  if (written != 1 || closed != 0) LogMessage(kSaveNotice.c_str());
  return 1;
}

}  // namespace zolt

// The last step of a run: the export folder, the six files and the summary.
#include "files/writer.h"

#include <cstdio>
#include <cstring>

#include "collect/text_functions.h"
#include "contract/code_pages.h"
#include "contract/host_calls.h"
#include "contract/host_records.h"
#include "contract/mazovia.h"
#include "contract/service_arguments.h"
#include "files/checked_format.h"
#include "files/empty_value_notice.h"
#include "files/export_folder.h"
#include "files/export_period.h"
#include "files/export_formats.h"
#include "platform/platform.h"

namespace zolt {

namespace {


inline constexpr auto kFileNotCreated = mazovia::Encode("Błąd utworzenia pliku w ścieżce.");
inline constexpr auto kFolderBusy = mazovia::Encode(
    "Inny eksport zapisuje właśnie pliki w tym samym folderze!\n"
    "Eksport nie został wykonany: powtórz go, gdy tamten się zakończy.");

// Rows in the order of the summary, which is not the order of writing.
constexpr char kSummaryFormat[] =
    "EXPORT:\n"
    "\x01tl3p70\x01\x02%s\x01\t%6d pozycji\n"
    "\x01tl3p70\x01\x02%s\x01\t%6d pozycji\n"
    "\x01tl3p70\x01\x02%s\x01\t%6d pozycji\n"
    "\x01tl3p70\x01\x02%s\x01\t%6d pozycji\n"
    "\x01tl3p70\x01\x02%s\x01\t%6d pozycji\n"
    "\x01tl3p70\x01\x02%s\x01\t%6d pozycja";
static_assert(sizeof kSummaryFormat - 1 == 157, "the summary format is fixed");

// The files in the order of writing.
enum FileIndex { kProducts, kCustomers, kInvoiceHeaders, kInvoiceLines, kStock, kInfo, kFiles };

// A file counts as written only when every line reached the stream and the close succeeded, so
// that a full disk is reported like a file that cannot be opened. path is in the host's code 3.
bool WriteWholeFile(const char* path, const char* header, const RecArray* rows,
                    void (*formLine)(char*, const void*), std::size_t rowWidth, char* line) {
  HostStream* stream = OpenExportFile(path);
  if (stream == nullptr) return false;

  HostCopyText(line, header, static_cast<int32_t>(kExportLineSize - 1));
  bool written = PrintExportLine(stream, line);
  for (int32_t i = 0; written && i < rows->Count; ++i) {
    formLine(line, RowAt(*rows, i, rowWidth));
    written = PrintExportLine(stream, line);
  }
  const bool closed = HostFileClose(stream) == 0;
  return written && closed;
}

// Writes one file whole into the claimed folder's work folder and then moves it over the file of
// that name: the export folder never holds a part of a file. A file that fails leaves nothing
// behind in the work folder, and the export folder as it was.
bool WriteIntoPlace(const char* path, const char* fileName, const ExportFolderClaim& claim,
                    const char* header, const RecArray* rows, void (*formLine)(char*, const void*),
                    std::size_t rowWidth, char* line) {
  char work[kExportPathSize];
  std::snprintf(work, sizeof work, "%.241s\\%.12s", claim.work, fileName);
  char converted[kExportPathSize];
  HostConvertText(converted, path, kCodePageMazovia, kCodePageWindows1250);
  if (WriteWholeFile(work, header, rows, formLine, rowWidth, line) &&
      platform::MoveFileOver(work, converted) == 0)
    return true;
  platform::RemoveOneFile(work);
  return false;
}

void FormInfoLineAsRow(char* line, const void* info) {
  FormInfoLine(line, *static_cast<const InfoRecord*>(info));
}

}  // namespace

int32_t WriteExportFiles(const ExportOptions& options, const HostTables& tables,
                         const RunRows& rows, const RunLog& log) {
  // A period that is not one, or options that name no usable export folder: no folder, no file,
  // no summary, only why. Nothing was exported, so there is nothing to call incomplete either.
  if (const char* refusal = PeriodRefusal(options)) {
    log.Message(refusal);
    return 1;
  }
  if (const char* refusal = ExportFolderRefusal(options)) {
    log.Message(refusal);
    return 1;
  }

  char today[16] = {};
  HostTodayDate(today);
  char folderDate[kDateFieldSize];
  FormatExportDate(folderDate, today);

  static const char* const kFileNames[kFiles] = {
      kProductsFile.FileName,     kCustomersFile.FileName, kInvoiceHeadersFile.FileName,
      kInvoiceLinesFile.FileName, kStockFile.FileName,     kInfoFileName};
  char folder[kExportPathSize];
  std::snprintf(folder, kExportPathSize, "%.200s\\%.20s_%s", options.OutputPath, options.OurSymbol,
                folderDate);
  char paths[kFiles][kExportPathSize];
  for (int f = 0; f < kFiles; ++f)
    std::snprintf(paths[f], kExportPathSize, "%.232s\\%.12s", folder, kFileNames[f]);

  // The folder is this run's from here until its summary is told, so that no other run changes
  // a file the summary names.
  char convertedFolder[kExportPathSize];
  HostConvertText(convertedFolder, folder, kCodePageMazovia, kCodePageWindows1250);
  ExportFolderClaim claim;
  switch (ClaimExportFolder(convertedFolder, &claim)) {
    case ClaimResult::kClaimed: break;
    case ClaimResult::kBusy: log.RunEnd(kFolderBusy.c_str()); return 1;
    case ClaimResult::kFailed: log.RunEnd(kFileNotCreated.c_str()); return 1;
  }
  const bool written = WriteClaimedFolder(paths, kFileNames, claim, options, tables, rows, log);
  ReleaseExportFolder(&claim);
  return written ? 0 : 1;
}

bool WriteClaimedFolder(const char (*paths)[kExportPathSize], const char* const* fileNames,
                        const ExportFolderClaim& claim, const ExportOptions& options,
                        const HostTables& tables, const RunRows& rows, const RunLog& log) {
  struct CollectionFile {
    const ExportFileFormat* format;
    const RecArray* rows;
  };
  const CollectionFile collectionFiles[] = {{&kProductsFile, &rows.Products},
                                            {&kCustomersFile, &rows.Customers},
                                            {&kInvoiceHeadersFile, &rows.InvoiceHeaders},
                                            {&kInvoiceLinesFile, &rows.InvoiceLines},
                                            {&kStockFile, &rows.Stock}};
  char line[kExportLineSize];
  for (int f = 0; f < kInfo; ++f) {
    const CollectionFile& file = collectionFiles[f];
    if (!WriteIntoPlace(paths[f], fileNames[f], claim, file.format->HeaderLine, file.rows,
                        file.format->FormLine, file.format->RowWidth, line)) {
      log.RunEnd(kFileNotCreated.c_str());
      return false;
    }
  }

  InfoRecord info;
  std::memset(&info, 0, sizeof info);
  HostReadRecord(kKeyedRecord, reinterpret_cast<HostTable*>(tables.CompanyTable));
  const auto* company = reinterpret_cast<const struct CompanyRecord*>(tables.CompanyRecord);
  CompanyNipForInfo(info.Nip, company->Nip, sizeof company->Nip);
  static_assert(sizeof info.DateFrom == kDateFieldSize, "");
  FormatExportDate(info.DateFrom, options.DateFrom);
  FormatExportDate(info.DateTo, options.DateTo);
  HostCopyText(info.Symbol, options.OurSymbol, sizeof info.Symbol - 1);
  QuoteForCsv(info.Symbol, sizeof info.Symbol);
  // A collection of one row in one segment.
  void* infoSegment[1] = {&info};
  const RecArray infoRow = {infoSegment, 1, 1};
  if (!WriteIntoPlace(paths[kInfo], fileNames[kInfo], claim, kInfoHeaderLine, &infoRow,
                      FormInfoLineAsRow, sizeof info, line)) {
    log.RunEnd(kFileNotCreated.c_str());
    return false;
  }

  FormatChecked<kSummaryFormat>(line, kExportLineSize, paths[kCustomers], rows.Customers.Count,
                                paths[kInvoiceHeaders], rows.InvoiceHeaders.Count,
                                paths[kInvoiceLines], rows.InvoiceLines.Count, paths[kProducts],
                                rows.Products.Count, paths[kStock], rows.Stock.Count, paths[kInfo],
                                1);
  AppendBackwardsPeriodNote(line, kExportLineSize, options);
  AppendEmptyValueNotice(line, kExportLineSize, rows.InvoiceLines);
  log.RunEnd(line);
  return true;
}

}  // namespace zolt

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
#include "files/export_folder_refusal.h"
#include "files/export_period.h"
#include "files/export_formats.h"
#include "platform/platform.h"

namespace zolt {

namespace {


inline constexpr auto kFileNotCreated = mazovia::Encode("Błąd utworzenia pliku w ścieżce.");
inline constexpr auto kFolderBusy = mazovia::Encode(
    "Inny eksport zapisuje właśnie pliki w tym samym folderze!\n"
    "Eksport nie został wykonany: powtórz go, gdy tamten się zakończy.");
// %s: the file's path as the summary would show it.
inline constexpr auto kNotReplaced = mazovia::Encode(
    "Nie można zastąpić pliku %s!\n"
    "Folder eksportu jest teraz niekompletny (nie ma w nim pliku INFO.TXT). "
    "Zamknij program, który używa tego pliku, i powtórz eksport.");
inline constexpr auto kInfoNotReplaced = mazovia::Encode(
    "Nie można zastąpić pliku %s!\n"
    "Pliki w folderze eksportu nie zostały zmienione. "
    "Zamknij program, który używa tego pliku, i powtórz eksport.");
// %s: the export folder.
inline constexpr auto kWorkFolderBlocked = mazovia::Encode(
    "W folderze roboczym %s\\ZOLT.tmp stoi plik albo dowiązanie, którego eksport nie może usunąć!\n"
    "Eksport nie został wykonany: usuń ten folder i powtórz eksport.");
// %s: the export folder.
inline constexpr auto kLastRunUnfinished = mazovia::Encode(
    "Poprzedni eksport do folderu %s nie został dokończony: "
    "pliki w nim mogą pochodzić z różnych eksportów.\n"
    "Ten eksport zapisze je wszystkie od nowa.");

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

// Hands every kept line of rows to the host in their order, each as it stands and, when Noting,
// noted in emptyValues; false at the first line the stream does not take. It runs for every
// invoice line and header, so the count is read once and whether to note is decided once.
template <bool Noting>
bool PrintKeptLines(HostStream* stream, char* line, const RecArray& rows,
                    EmptyValueTally* emptyValues) {
  KeptLines kept(rows);
  for (int32_t left = rows.Count; left > 0; --left) {
    const KeptLineHead* head = kept.Next();
    if constexpr (Noting) emptyValues->Note(head);
    if (!PrintExportLineFrom(stream, line, KeptLineText(head))) return false;
  }
  return true;
}

// A file counts as written only when every line reached the stream and the close succeeded, so
// that a full disk is reported like a file that cannot be opened. path is in the host's code 3.
// formLine null: rows holds kept lines (collect/collections.h), and emptyValues, when given,
// notes each of them as it is written.
bool WriteWholeFile(const char* path, const char* header, const RecArray* rows,
                    void (*formLine)(char*, const void*), std::size_t rowWidth, char* line,
                    EmptyValueTally* emptyValues) {
  HostStream* stream = OpenExportFile(path);
  if (stream == nullptr) return false;

  HostCopyText(line, header, static_cast<int32_t>(kExportLineSize - 1));
  bool written = PrintExportLine(stream, line);
  if (formLine == nullptr) {
    // A collection of finished lines: each goes to the host as it stands.
    if (written)
      written = emptyValues ? PrintKeptLines<true>(stream, line, *rows, emptyValues)
                            : PrintKeptLines<false>(stream, line, *rows, nullptr);
  } else {
    for (int32_t i = 0; written && i < rows->Count; ++i) {
      formLine(line, RowAt(*rows, i, rowWidth));
      written = PrintExportLine(stream, line);
    }
  }
  const bool closed = HostFileClose(stream) == 0;
  return written && closed;
}

void RemoveWorkFile(const char* fileName, const ExportFolderClaim& claim) {
  char work[kExportPathSize];
  ExportFolderEntry(claim.work, fileName, work);
  platform::RemoveFileOrLink(work);
}

// Writes one file whole into the claimed folder's work folder, as a new file: whatever stood under
// its name there is removed first (a link is removed, never written through). A file that fails
// leaves nothing behind in the work folder.
bool WriteIntoWork(const char* fileName, const ExportFolderClaim& claim, const char* header,
                   const RecArray* rows, void (*formLine)(char*, const void*),
                   std::size_t rowWidth, char* line, EmptyValueTally* emptyValues = nullptr) {
  char work[kExportPathSize];
  ExportFolderEntry(claim.work, fileName, work);
  if (platform::RemoveFileOrLink(work) != 0) return false;
  if (WriteWholeFile(work, header, rows, formLine, rowWidth, line, emptyValues)) return true;
  RemoveWorkFile(fileName, claim);
  return false;
}

// Moves the written file over the file of that name in the export folder (converted: its path in
// the host's code 3), in one step: the export folder never holds a part of a file. On failure the
// work file is removed.
bool MoveIntoPlace(const char* converted, const char* fileName, const ExportFolderClaim& claim) {
  char work[kExportPathSize];
  ExportFolderEntry(claim.work, fileName, work);
  if (platform::MoveFileOver(work, converted) == 0) return true;
  RemoveWorkFile(fileName, claim);
  return false;
}

// INFO.TXT goes before the first file is moved in and comes back last, so that a folder whose
// files are not all of one run (a run killed meanwhile, a file that could not be replaced) lacks
// it: the producer's system, a person and zolt-check see that the export is not whole. False when
// an INFO.TXT stays (held open by another program), which leaves the folder as it was.
bool TakeInfoAway(const ExportFolderClaim& claim) {
  char info[kExportPathSize];
  ExportFolderEntry(claim.folder, kInfoFileName, info);
  return platform::RemoveFileOrLink(info) == 0;
}

// The run's last word when a file cannot be put in place: message names the file.
void TellFileFailure(const RunLog& log, const char* message, const char* path) {
  char text[kExportLineSize];
  std::snprintf(text, sizeof text, message, path);
  log.RunEnd(text);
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
  char refusalText[kRefusalSize];
  if (const char* refusal = ExportFolderRefusal(options, refusalText)) {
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
    case ClaimResult::kWorkFolderBlocked: {
      char told[kExportLineSize];
      std::snprintf(told, sizeof told, kWorkFolderBlocked.c_str(), folder);
      log.RunEnd(told);
      return 1;
    }
  }
  if (claim.lastRunUnfinished) {
    char told[kExportLineSize];
    std::snprintf(told, sizeof told, kLastRunUnfinished.c_str(), folder);
    log.Message(told);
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
  EmptyValueTally emptyValues;
  for (int f = 0; f < kInfo; ++f) {
    const CollectionFile& file = collectionFiles[f];
    char converted[kExportPathSize];
    HostConvertText(converted, paths[f], kCodePageMazovia, kCodePageWindows1250);
    if (!WriteIntoWork(fileNames[f], claim, file.format->HeaderLine, file.rows,
                       file.format->FormLine, file.format->RowWidth, line,
                       f == kInvoiceLines ? &emptyValues : nullptr)) {
      log.RunEnd(kFileNotCreated.c_str());
      return false;
    }
    if (f == 0 && !TakeInfoAway(claim)) {
      RemoveWorkFile(fileNames[f], claim);
      TellFileFailure(log, kInfoNotReplaced.c_str(), paths[kInfo]);
      return false;
    }
    if (!MoveIntoPlace(converted, fileNames[f], claim)) {
      TellFileFailure(log, kNotReplaced.c_str(), paths[f]);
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
  char converted[kExportPathSize];
  HostConvertText(converted, paths[kInfo], kCodePageMazovia, kCodePageWindows1250);
  if (!WriteIntoWork(fileNames[kInfo], claim, kInfoHeaderLine, &infoRow, FormInfoLineAsRow,
                     sizeof info, line)) {
    log.RunEnd(kFileNotCreated.c_str());
    return false;
  }
  if (!MoveIntoPlace(converted, fileNames[kInfo], claim)) {
    TellFileFailure(log, kNotReplaced.c_str(), paths[kInfo]);
    return false;
  }

  FormatChecked<kSummaryFormat>(line, kExportLineSize, paths[kCustomers], rows.Customers.Count,
                                paths[kInvoiceHeaders], rows.InvoiceHeaders.Count,
                                paths[kInvoiceLines], rows.InvoiceLines.Count, paths[kProducts],
                                rows.Products.Count, paths[kStock], rows.Stock.Count, paths[kInfo],
                                1);
  AppendBackwardsPeriodNote(line, kExportLineSize, options);
  AppendEmptyValueNotice(line, kExportLineSize, emptyValues);
  log.RunEnd(line);
  return true;
}

}  // namespace zolt

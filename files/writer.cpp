// The last step of a run: the export folder, the six files and the summary.
#include <cstdio>
#include <cstring>

#include "contract/host_records.h"
#include "collect/text_functions.h"
#include "export/export_object.h"
#include "files/export_formats.h"
#include "files/export_folder.h"
#include "contract/code_pages.h"
#include "shell/host_calls.h"
#include "shell/mazovia.h"

namespace zolt {

namespace {


inline constexpr auto kFileNotCreated = mazovia::Encode("Błąd utworzenia pliku w ścieżce.");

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
// that a full disk is reported like a file that cannot be opened.
bool WriteWholeFile(const char* path, const char* header, const RecArray* rows,
                    void (*formLine)(char*, const void*), std::size_t rowWidth, char* line) {
  char converted[kExportPathSize];
  HostConvertText(converted, path, kCodePageMazovia, kCodePageWindows1250);
  HostStream* stream = OpenExportFile(converted);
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

void FormInfoLineAsRow(char* line, const void* info) {
  FormInfoLine(line, *static_cast<const InfoRecord*>(info));
}

}  // namespace

int32_t CExportZOLT::WriteExportFiles() {
  char today[16] = {};
  HostTodayDate(today);
  char folderDate[kDateFieldSize];
  FormatExportDate(folderDate, today);

  static const char* const kFileNames[kFiles] = {
      kProductsFile.FileName,     kCustomersFile.FileName, kInvoiceHeadersFile.FileName,
      kInvoiceLinesFile.FileName, kStockFile.FileName,     kInfoFileName};
  char paths[kFiles][kExportPathSize];
  for (int f = 0; f < kFiles; ++f)
    std::snprintf(paths[f], kExportPathSize, "%.200s\\%.20s_%s\\%s", Options.OutputPath,
                  Options.OurSymbol, folderDate, kFileNames[f]);

  struct CollectionFile {
    const ExportFileFormat* format;
    const RecArray* rows;
  };
  const CollectionFile collectionFiles[] = {{&kProductsFile, &Products},
                                            {&kCustomersFile, &Customers},
                                            {&kInvoiceHeadersFile, &InvoiceHeaders},
                                            {&kInvoiceLinesFile, &InvoiceLines},
                                            {&kStockFile, &Stock}};
  char line[kExportLineSize];
  for (int f = 0; f < kInfo; ++f) {
    const CollectionFile& file = collectionFiles[f];
    if (!WriteWholeFile(paths[f], file.format->HeaderLine, file.rows, file.format->FormLine,
                        file.format->RowWidth, line)) {
      LogMessage(kFileNotCreated.c_str());
      return 1;
    }
  }

  InfoRecord info;
  std::memset(&info, 0, sizeof info);
  HostReadRecord(-1, reinterpret_cast<HostTable*>(CompanyTable));
  const auto* company = reinterpret_cast<const struct CompanyRecord*>(CompanyRecord);
  CompanyNipForInfo(info.Nip, company->Nip, sizeof company->Nip);
  static_assert(sizeof info.DateFrom == kDateFieldSize, "");
  FormatExportDate(info.DateFrom, Options.DateFrom);
  FormatExportDate(info.DateTo, Options.DateTo);
  HostCopyText(info.Symbol, Options.OurSymbol, sizeof info.Symbol - 1);
  QuoteForCsv(info.Symbol, sizeof info.Symbol);
  // A collection of one row in one segment.
  void* infoSegment[1] = {&info};
  const RecArray infoRow = {infoSegment, 1, 1};
  if (!WriteWholeFile(paths[kInfo], kInfoHeaderLine, &infoRow, FormInfoLineAsRow, sizeof info,
                      line)) {
    LogMessage(kFileNotCreated.c_str());
    return 1;
  }

  std::snprintf(line, kExportLineSize, kSummaryFormat, paths[kCustomers], Customers.Count,
                paths[kInvoiceHeaders], InvoiceHeaders.Count, paths[kInvoiceLines],
                InvoiceLines.Count, paths[kProducts], Products.Count, paths[kStock], Stock.Count,
                paths[kInfo], 1);
  LogMessage(line);
  return 0;
}

}  // namespace zolt

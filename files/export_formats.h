// The six export files as the producer's reporting system reads them: their names, header lines
// and row formats. These are a data interface: names, column order, quoting and number forms never
// change. The writer adds no escaping; the row builders have already doubled the quotes of the
// fields that need it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "contract/code_pages.h"
#include "contract/host_calls.h"
#include "contract/host_services.h"

namespace zolt {

// Room for the longest line of any file (a customer line holds at most 503 characters) and for
// the export summary with six paths of at most 259 characters.
constexpr std::size_t kExportLineSize = 2048;

// One collection file: its name, its header line and how one row becomes its data line.
struct ExportFileFormat {
  const char* FileName;
  const char* HeaderLine;
  std::size_t RowWidth;
  // Forms the data line of one row, ending in "\n", into line (kExportLineSize bytes); null for a
  // collection that keeps its rows as their finished lines.
  void (*FormLine)(char* line, const void* row);
};

extern const ExportFileFormat kProductsFile;        // PRODUKTY.TXT, ProductRow
extern const ExportFileFormat kCustomersFile;       // ODBIORCY.TXT, CustomerRow
extern const ExportFileFormat kInvoiceHeadersFile;  // FAKT_NAG.TXT, kept lines
extern const ExportFileFormat kInvoiceLinesFile;    // FAKT_POZ.TXT, kept lines
extern const ExportFileFormat kStockFile;           // STANY.TXT, StockRow

#pragma pack(push, 1)
// The one data line of INFO.TXT, prepared field by field and cleared before use. The tax number
// has the room of the company record's whole tax number field, so that a tax number longer than
// the ten digits of a Polish NIP (a foreign or prefixed one) is written whole, never cut.
struct InfoRecord {
  char Symbol[21];    // OurSymbol, quotes doubled, at most 20 characters
  char Nip[32];       // the company's tax number without "-"
  char DateFrom[11];  // export date form
  char DateTo[11];
};
#pragma pack(pop)
static_assert(sizeof(InfoRecord) == 75, "");

constexpr const char* kInfoFileName = "INFO.TXT";
constexpr const char* kInfoHeaderLine = "Symbol;NIP;DataOd;DataDo;Producent\n";
void FormInfoLine(char* line, const InfoRecord& info);

// Keeps every character of the company's tax number but "-", reading at most the width of the
// company record's field (the field need not be terminated), into nip (sizeof InfoRecord::Nip).
void CompanyNipForInfo(char* nip, const char* companyNip, std::size_t companyNipWidth);

// Converts line in place from the host's code 1 to its code 3 and prints it to the stream with
// the fixed format "%s", so that a "%" in the data is never read as a directive. False when the
// stream did not take the line (disk full, write error). The lines the formats above form have
// their fields' control bytes (those below 0x20, and DEL) as blanks already; a header line
// has none.
// The same for a finished line kept elsewhere: text (terminated, at most kExportLineSize - 1
// characters) is converted into line, which is printed; text stays as it is. Inline: the writer
// makes these two host calls for every line of a file.
inline bool PrintExportLineFrom(HostStream* stream, char* line, const char* text) {
  HostConvertText(line, text, kCodePageMazovia, kCodePageWindows1250);
  return HostFilePrintf(stream, "%s", line) >= 0;
}
inline bool PrintExportLine(HostStream* stream, char* line) {
  return PrintExportLineFrom(stream, line, line);
}

}  // namespace zolt

// The export object: one per run of the menu command. It is at the same time the dialog object on
// which the host runs the options dialog, so its first part is the host's WDialogBase and its
// virtual table is laid out as the host expects (see export_object.cpp), not as C++ would.
#pragma once

#include <cstddef>
#include <cstdint>

#include "collect/collections.h"
#include "collect/finished_lines.h"
#include "collect/host_tables.h"
#include "collect/rows.h"
#include "collect/run_log.h"
#include "contract/export_options.h"
#include "contract/host_records.h"
#include "contract/host_services.h"
#include "export/export_command.h"
#include "files/export_folder.h"

namespace zolt {

// The part of the object that belongs to the host's dialog class: its virtual table pointer and
// one word of the host's.
struct WDialogBaseStorage {
  const void* const* Vtable;
  uint32_t HostWord;
};
static_assert(sizeof(WDialogBaseStorage) == 8, "");

class CExportZOLT {
 public:
  explicit CExportZOLT(uint16_t interactive);
  ~CExportZOLT();
  CExportZOLT(const CExportZOLT&) = delete;
  CExportZOLT& operator=(const CExportZOLT&) = delete;

  // The export sequence: 0 when it ran to its end, 1 when it stopped early.
  int32_t Run();
  void ReleaseRows();

  // Steps of the run; 0 = success. Each hands the function of collect/ or files/ that does the
  // work what it needs: the tables, the options, the collections (Collected()), the log (Log()).
  int32_t OpenHostTables();
  int32_t EditOptions();
  int32_t ScanDocuments103();
  int32_t ScanDocuments811();
  int32_t CollectProductsAndStock();
  int32_t SortAndDeduplicate();
  int32_t WriteExportFiles();
  bool WriteClaimedFolder(const char (*paths)[kExportPathSize], const char* const* fileNames,
                          const ExportFolderClaim& claim);

  // Options file.
  int32_t LoadOptions();
  int32_t SaveOptions();

  // Options dialog event handler (virtual table entry 1).
  int32_t OnDialogEvent(int16_t item, int16_t eventCode);

  // Everything a run tells the user.
  void LogMessage(const char* message);
  // The run's last word (the summary, or why there is none); when rows were dropped, followed by
  // the incomplete-export notice in the same message.
  void LogRunEnd(const char* message);

  // Row builders; 0 when a row was added, 1 when none was.
  int32_t AddInvoiceHeader(const void* header, int32_t family);
  int32_t AddCustomer(const void* header, int32_t family);
  int32_t AddInvoiceLine(const Line811Record* line, const Header811Record* header,
                         int32_t lineNumber);
  int32_t AddMergedInvoiceLine(const LineMergeSlot* slot, const FinishedText& documentNumber);

  // The collections, the key indexes and the dropped-rows flag, as the steps are handed them.
  RunRows Collected();
  // LogMessage and LogRunEnd, as the steps are handed them.
  RunLog Log();

  // --- fields, in the host's order ---
  WDialogBaseStorage Base;
  ExportOptions Options;
  uint16_t Interactive;

  HostTables Tables;  // the seven tables the run reads: handles and record buffers

  RecArray InvoiceHeaders;  // kept lines of FAKT_NAG.TXT
  RecArray InvoiceLines;    // kept lines of FAKT_POZ.TXT
  RecArray Customers;       // CustomerRow, ODBIORCY.TXT
  RecArray Stock;           // StockRow, STANY.TXT
  RecArray Products;        // ProductRow, PRODUKTY.TXT

  // --- the plug-in's own fields: the host knows only the part above ---
  // Set when host memory ran out while rows were collected: a row was dropped, or family 103
  // lines could not be merged. The run then tells the user that the export is incomplete.
  uint8_t RowsDropped;
  KeyIndex ProductIndex;   // Stock and Products, by product and warehouse number
  KeyIndex CustomerIndex;  // Customers, by customer number
};

// The plug-in's virtual table for CExportZOLT: entry 0 the destructor with flags, entry 1
// OnDialogEvent, entries 2..34 the host's WDialogBase methods. Filled by the load-time binding
// (FillDialogVtable, export_command.h).
extern const void* CExportZOLTVtable[kDialogVtableEntries];

}  // namespace zolt

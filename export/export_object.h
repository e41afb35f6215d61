// The export object: one per run of the menu command. It is at the same time the dialog object on
// which the host runs the options dialog, so its first part is the host's WDialogBase and its
// virtual table is laid out as the host expects (see export_object.cpp), not as C++ would.
#pragma once

#include <cstddef>
#include <cstdint>

#include "contract/host_records.h"
#include "collect/rows.h"
#include "contract/export_options.h"
#include "contract/host_services.h"
#include "files/export_folder.h"

namespace zolt {

// A growable array of fixed-width rows in host memory. The rows lie in segments of
// kRowsPerGrowth rows each, so that no host block grows with the size of the export (a 32-bit
// host has no room for one block of hundreds of megabytes beside its own data): Rows points to
// the segment table, one pointer per segment; Capacity counts the rows the segments hold. The
// collection grows by one segment, kRowsPerGrowth rows, at a time. RowAt gives a row.
struct RecArray {
  void* Rows;        // the segment table; null exactly when Capacity is 0
  int32_t Count;
  int32_t Capacity;
};
static_assert(sizeof(RecArray) == 12, "");

constexpr int32_t kRowsPerGrowth = 50;
// The segment table grows by this many entries at a time.
constexpr int32_t kSegmentsPerTableGrowth = 64;

inline char* RowAt(const RecArray& rows, int32_t i, std::size_t width) {
  char* segment = static_cast<char* const*>(rows.Rows)[i / kRowsPerGrowth];
  return segment + std::size_t(i % kRowsPerGrowth) * width;
}
template <typename Row>
Row& RowAt(const RecArray& rows, int32_t i) {
  return *reinterpret_cast<Row*>(RowAt(rows, i, sizeof(Row)));
}

// Where each distinct key of a collection stands: an open-addressing table in one host block,
// kept at most half full. The stock and product collections share one (their rows of one
// product in one warehouse stand at the same position), the customers have their own.
struct KeyIndex {
  void* Slots;       // KeySlot[SlotCount], null while nothing was indexed
  int32_t SlotCount; // a power of two, or 0
  int32_t Used;
};
void ReleaseKeyIndex(KeyIndex& index);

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

  // Steps of the run; 0 = success.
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
  int32_t AddMergedInvoiceLine(const LineMergeSlot* slot);

  // Appends a zeroed row of the given width to a collection, growing it by kRowsPerGrowth rows
  // when it is full; returns the row (not yet counted) or null when the host has no memory, which
  // marks the run's export as incomplete (RowsDropped). The caller counts the row (++Count) once
  // it is filled.
  void* AppendZeroRow(RecArray& rows, std::size_t width);

  // The row of a collection kept distinct by a key: the row already standing for the key,
  // cleared to zero, or else a new row appended as by AppendZeroRow (then *added is true and the
  // caller counts it). Null when the host has no memory for the row or the index (RowsDropped).
  // Filling the row that stands replaces it: of rows with equal keys the last one built stays,
  // as the sort would keep it. Two collections whose rows of one key stand at the same position
  // (stock and products) share an index: the second takes the key's row at the position the
  // first gave it, appending it when it is the next row.
  void* DistinctZeroRow(RecArray& rows, std::size_t width, KeyIndex& index, uint32_t key,
                        bool* added);

  // --- fields, in the host's order ---
  WDialogBaseStorage Base;
  ExportOptions Options;
  uint16_t Interactive;

  HostTableHandle* Headers811Table;   // table 44 "Tspr"
  char* Headers811Record;
  HostTableHandle* Lines811Table;     // table 45 "Tspr_dok"
  char* Lines811Record;
  HostTableHandle* Headers103Table;   // table 46
  char* Headers103Record;
  HostTableHandle* Lines103Table;     // table 47
  char* Lines103Record;
  char* CustomersRecord;              // table 35 "k4"
  HostTableHandle* CustomersTable;
  char* CompanyRecord;                // table 59
  HostTableHandle* CompanyTable;
  char* ProductsRecord;               // table 49 "k9"
  HostTableHandle* ProductsTable;

  RecArray InvoiceHeaders;  // InvoiceHeaderRow, FAKT_NAG.TXT
  RecArray InvoiceLines;    // InvoiceLineRow, FAKT_POZ.TXT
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
// OnDialogEvent, entries 2..34 the host's WDialogBase methods. Filled by the load-time binding.
extern const void* CExportZOLTVtable[kDialogVtableEntries];
void FillDialogVtable();

// The handler of menu command 31020: one export run.
int32_t ZOLT_CDECL OnExportCommand();

}  // namespace zolt

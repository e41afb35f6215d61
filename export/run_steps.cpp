// The steps of a run as the export object takes them: each hands the function of collect/ or
// files/ that does the work the object's tables, options and collections, and the run's log.
#include "collect/collections.h"
#include "collect/host_tables.h"
#include "collect/products.h"
#include "collect/row_builders.h"
#include "collect/scan.h"
#include "collect/sort.h"
#include "export/export_object.h"
#include "files/writer.h"

namespace zolt {

namespace {

// The log's callbacks are plain functions, so the run travels as a void pointer: it must be the
// CExportZOLT pointer that Log() puts in, or the cast back is undefined.
void MessageOfRun(void* run, const char* text) { static_cast<CExportZOLT*>(run)->LogMessage(text); }
void RunEndOfRun(void* run, const char* text) { static_cast<CExportZOLT*>(run)->LogRunEnd(text); }

}  // namespace

// The entries fill RunRows by position, so a member added to or moved in RunRows has to be matched
// here.
RunRows CExportZOLT::Collected() {
  return RunRows{InvoiceHeaders, InvoiceLines, Customers,     Stock,
                 Products,       ProductIndex, CustomerIndex, RowsDropped};
}

// Holds the bare address of this object, so a RunLog must not be used after the object is gone.
RunLog CExportZOLT::Log() { return RunLog{this, MessageOfRun, RunEndOfRun}; }

// The zolt:: is needed here and in the steps below: inside the class the bare name finds the
// member itself, which hides the free function and takes no RunRows.
void CExportZOLT::ReleaseRows() { zolt::ReleaseRows(Collected()); }

int32_t CExportZOLT::OpenHostTables() { return zolt::OpenHostTables(Tables, Log()); }

int32_t CExportZOLT::ScanDocuments103() {
  return zolt::ScanDocuments103(Options, Tables, Collected());
}

int32_t CExportZOLT::ScanDocuments811() {
  return zolt::ScanDocuments811(Options, Tables, Collected());
}

int32_t CExportZOLT::CollectProductsAndStock() {
  return zolt::CollectProductsAndStock(Options, Tables, Collected());
}

// Takes neither options nor tables: it works on the collected rows alone, so the steps that fill
// them come first.
int32_t CExportZOLT::SortAndDeduplicate() { return zolt::SortAndDeduplicate(Collected()); }

int32_t CExportZOLT::WriteExportFiles() {
  return zolt::WriteExportFiles(Options, Tables, Collected(), Log());
}

bool CExportZOLT::WriteClaimedFolder(const char (*paths)[kExportPathSize],
                                     const char* const* fileNames, const ExportFolderClaim& claim) {
  return zolt::WriteClaimedFolder(paths, fileNames, claim, Options, Tables, Collected(), Log());
}

int32_t CExportZOLT::AddInvoiceHeader(const void* header, int32_t family) {
  return zolt::AddInvoiceHeader(Collected(), header, family);
}

int32_t CExportZOLT::AddCustomer(const void* header, int32_t family) {
  return zolt::AddCustomer(Collected(), Tables.CustomersRecord, header, family);
}

int32_t CExportZOLT::AddInvoiceLine(const Line811Record* line, const Header811Record* header,
                                    int32_t lineNumber) {
  return zolt::AddInvoiceLine(Collected(), line, header, lineNumber);
}

// Takes the document number as finished text where AddInvoiceLine takes the header record.
int32_t CExportZOLT::AddMergedInvoiceLine(const LineMergeSlot* slot,
                                          const FinishedText& documentNumber) {
  return zolt::AddMergedInvoiceLine(Collected(), slot, documentNumber);
}

}  // namespace zolt

// The export object: construction and destruction around the host's dialog base class, its
// virtual table as the host lays it out, the row collections, and the export sequence.
#include "export/export_object.h"

#include <cstring>
#include <initializer_list>
#include <new>

#include "contract/host_calls.h"
#include "contract/mazovia.h"
#include "contract/service_arguments.h"

namespace zolt {

// Lays the export object out byte for byte as the host expects, then builds, runs and destroys one
// per menu command. FillDialogVtable must have run before the first object is constructed, because
// the constructor merely points the object at the shared table. OnExportCommand then keeps the
// object on its stack, and Run takes it from opening the tables to writing the files. The asserts
// below stop the build when a field moves.
static_assert(offsetof(CExportZOLT, Base) == 0, "the host's base part comes first");
static_assert(offsetof(CExportZOLT, Options) == 8, "two words of the host's, then the options");
static_assert(offsetof(CExportZOLT, Interactive) == 1350, "");
static_assert(offsetof(CExportZOLT, Tables) == 1352, "");
// The tables' handles and records, one word each, where the host has them.
static_assert(offsetof(CExportZOLT, Tables) + offsetof(HostTables, Headers811Table) == 1352, "");
static_assert(offsetof(CExportZOLT, Tables) + offsetof(HostTables, Headers811Record) == 1356, "");
static_assert(offsetof(CExportZOLT, Tables) + offsetof(HostTables, Lines811Table) == 1360, "");
static_assert(offsetof(CExportZOLT, Tables) + offsetof(HostTables, Lines811Record) == 1364, "");
static_assert(offsetof(CExportZOLT, Tables) + offsetof(HostTables, Headers103Table) == 1368, "");
static_assert(offsetof(CExportZOLT, Tables) + offsetof(HostTables, Headers103Record) == 1372, "");
static_assert(offsetof(CExportZOLT, Tables) + offsetof(HostTables, Lines103Table) == 1376, "");
static_assert(offsetof(CExportZOLT, Tables) + offsetof(HostTables, Lines103Record) == 1380, "");
// From here the record word comes before the table word, the reverse of the four document tables
// above.
static_assert(offsetof(CExportZOLT, Tables) + offsetof(HostTables, CustomersRecord) == 1384, "");
static_assert(offsetof(CExportZOLT, Tables) + offsetof(HostTables, CustomersTable) == 1388, "");
static_assert(offsetof(CExportZOLT, Tables) + offsetof(HostTables, CompanyRecord) == 1392, "");
static_assert(offsetof(CExportZOLT, Tables) + offsetof(HostTables, CompanyTable) == 1396, "");
static_assert(offsetof(CExportZOLT, Tables) + offsetof(HostTables, ProductsRecord) == 1400, "");
static_assert(offsetof(CExportZOLT, Tables) + offsetof(HostTables, ProductsTable) == 1404, "");
// The 14 words of Tables end at 1352 + 56 = 1408, and each row collection after them takes 12
// bytes.
static_assert(offsetof(CExportZOLT, InvoiceHeaders) == 1352 + 14 * 4, "");
static_assert(offsetof(CExportZOLT, InvoiceLines) == 1408 + 1 * 12, "");
static_assert(offsetof(CExportZOLT, Customers) == 1408 + 2 * 12, "");
static_assert(offsetof(CExportZOLT, Stock) == 1408 + 3 * 12, "");
static_assert(offsetof(CExportZOLT, Products) == 1408 + 4 * 12, "");
static_assert(offsetof(CExportZOLT, RowsDropped) == 1408 + 5 * 12, "the plug-in's fields come last");
// RowsDropped is one byte at 1468; three bytes of padding bring the index to 1472.
static_assert(offsetof(CExportZOLT, ProductIndex) == 1472, "");
static_assert(offsetof(CExportZOLT, CustomerIndex) == 1484, "");
static_assert(sizeof(CExportZOLT) == 1496, "");

namespace {

// The host calls the entries with the object as an untyped pointer, so that is their type too.

// Entry 0: the destructor with a flags argument; bit 0 also frees the object's memory.
void* ZOLT_THISCALL VtableDestroy(void* object, uint32_t flags) {
  auto* self = static_cast<CExportZOLT*>(object);
  self->~CExportZOLT();
  // With bit 0 clear the memory stays with the caller, as for an object on the stack.
  if (flags & 1) ::operator delete(self);
  return self;
}

// Entry 1: the options dialog's event handler.
int32_t ZOLT_THISCALL VtableOnDialogEvent(void* object, int16_t item, int16_t eventCode) {
  return static_cast<CExportZOLT*>(object)->OnDialogEvent(item, eventCode);
}

}  // namespace

const void* CExportZOLTVtable[kDialogVtableEntries];

// Entries are null until this runs, and the host's methods are copied from HostImportTable, so
// that table must be filled first.
void FillDialogVtable() {
  CExportZOLTVtable[0] = reinterpret_cast<const void*>(&VtableDestroy);
  CExportZOLTVtable[1] = reinterpret_cast<const void*>(&VtableOnDialogEvent);
  for (int entry = 2; entry < kDialogVtableEntries; ++entry)
    CExportZOLTVtable[entry] = HostImportTable[DialogMethodSlot(entry)];
}

CExportZOLT::CExportZOLT(uint16_t interactive) {
  WDialogBaseConstruct(this);
  // Set after the host's constructor, so that a table pointer stored there by it cannot remain.
  Base.Vtable = CExportZOLTVtable;
  Interactive = interactive;
  RowsDropped = 0;
  for (RecArray* r : {&InvoiceHeaders, &InvoiceLines, &Customers, &Stock, &Products})
    *r = RecArray{nullptr, 0, 0};
  ProductIndex = KeyIndex{nullptr, 0, 0};
  CustomerIndex = KeyIndex{nullptr, 0, 0};
  std::memset(&Options, 0, sizeof Options);
}

CExportZOLT::~CExportZOLT() {
  // The rows go first, while the host's base part is still alive; the base is destroyed last.
  ReleaseRows();
  std::memset(&Options, 0, sizeof Options);
  WDialogBaseDestroy(this);
}

// The first two steps can end the run with 1. Results of the later steps are not examined, so 0
// does not prove that files were written. Sorting waits until both scans and the product step have
// added their rows.
int32_t CExportZOLT::Run() {
  if (OpenHostTables() != 0) return 1;
  if (EditOptions() != 0) return 1;
  ScanDocuments103();
  ScanDocuments811();
  CollectProductsAndStock();
  SortAndDeduplicate();
  WriteExportFiles();
  return 0;
}

int32_t ZOLT_CDECL OnExportCommand() {
  const uint16_t interactive = *HostAutoModeFlag() == 0 ? 1 : 0;
  CExportZOLT exporter(interactive);
  // A bit that was already set belongs to someone else and stays set: with flags 0x8001 the mask
  // gives 0x8000, and neither HostSetModeFlag call is made.
  const bool bitWasClear = (HostGetModeFlags() & kRunModeFlag) == 0;
  if (bitWasClear) HostSetModeFlag(kRunModeFlag, 1);
  exporter.Run();
  if (bitWasClear) HostSetModeFlag(kRunModeFlag, 0);
  // Run's result is not passed on; the exporter is destroyed here, after the mode bit is restored.
  return 0;
}

}  // namespace zolt

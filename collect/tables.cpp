// Opening the host tables the export reads, and the protocol of the host's key-ordered scans.
#include "collect/host_tables.h"

#include <cstring>

#include "collect/query_cursor.h"
#include "contract/host_calls.h"
#include "contract/mazovia.h"

namespace zolt {

namespace {

inline constexpr auto kTablesFailed =
    mazovia::Encode("Błąd operacji dyskowej-Initial!\nOperacja niekompletna!");

constexpr int32_t kTableModeAll = 255;

HostTableHandle* AsHandle(HostTable* table) { return reinterpret_cast<HostTableHandle*>(table); }
HostTable* AsHostTable(HostTableHandle* handle) { return reinterpret_cast<HostTable*>(handle); }

}  // namespace

int32_t OpenHostTables(HostTables& tables, const RunLog& log) {
  // All seven are opened before any is checked; the handles are kept as the host gave them.
  tables.Headers811Table = AsHandle(HostOpenTable(kTableHeaders811));
  tables.Lines811Table = AsHandle(HostOpenTable(kTableLines811));
  tables.Headers103Table = AsHandle(HostOpenTable(kTableHeaders103));
  tables.Lines103Table = AsHandle(HostOpenTable(kTableLines103));
  tables.CustomersTable = AsHandle(HostOpenTable(kTableCustomers));
  tables.ProductsTable = AsHandle(HostOpenTable(kTableProducts));
  tables.CompanyTable = AsHandle(HostOpenTable(kTableCompany));

  HostTableHandle* const inOrder[] = {tables.Headers811Table, tables.Lines811Table,
                                      tables.Headers103Table, tables.Lines103Table,
                                      tables.CustomersTable,  tables.ProductsTable,
                                      tables.CompanyTable};
  for (HostTableHandle* handle : inOrder) {
    if (handle == nullptr) {
      log.Message(kTablesFailed.c_str());
      return 1;
    }
  }
  for (HostTableHandle* handle : inOrder) HostTableSetMode(AsHostTable(handle), kTableModeAll);

  tables.Headers811Record = tables.Headers811Table->RecordBuffer;
  tables.Lines811Record = tables.Lines811Table->RecordBuffer;
  tables.Headers103Record = tables.Headers103Table->RecordBuffer;
  tables.Lines103Record = tables.Lines103Table->RecordBuffer;
  tables.CustomersRecord = tables.CustomersTable->RecordBuffer;
  tables.ProductsRecord = tables.ProductsTable->RecordBuffer;
  tables.CompanyRecord = tables.CompanyTable->RecordBuffer;

  HostService51429(0);
  return 0;
}

QueryCursor::QueryCursor() {
  // The host's cursor reads its last word as "not yet set up"; the rest is the host's.
  std::memset(storage_ + kQueryCursorSize - sizeof(uint32_t), 0, sizeof(uint32_t));
}

QueryCursor::~QueryCursor() { HostQueryDestroy(storage_); }

KeyScan::KeyScan(QueryCursor& cursor, HostTableHandle* table, int32_t keyNumber,
                 int32_t keyValue)
    : cursor_(cursor) {
  HostMakeKey(keyNumber, 0, cursor.KeyBuffer(), keyValue);
  started_ = HostQueryOpen(cursor.Storage(), AsHostTable(table), keyNumber, cursor.KeyBuffer(),
                           0, 0) != 0;
}

// Closed after every open, also one the host could not start.
KeyScan::~KeyScan() { HostQueryClose(cursor_.Storage()); }

}  // namespace zolt

// Opening the host tables the export reads, and the protocol of the host's key-ordered scans.
#include <cstring>

#include "collect/query_cursor.h"
#include "export/export_object.h"
#include "shell/host_calls.h"
#include "shell/mazovia.h"

namespace zolt {

namespace {

inline constexpr auto kTablesFailed =
    mazovia::Encode("Błąd operacji dyskowej-Initial!\nOperacja niekompletna!");

constexpr int32_t kTableModeAll = 255;

HostTableHandle* AsHandle(HostTable* table) { return reinterpret_cast<HostTableHandle*>(table); }
HostTable* AsHostTable(HostTableHandle* handle) { return reinterpret_cast<HostTable*>(handle); }

}  // namespace

int32_t CExportZOLT::OpenHostTables() {
  // All seven are opened before any is checked; the handles are kept as the host gave them.
  Headers811Table = AsHandle(HostOpenTable(kTableHeaders811));
  Lines811Table = AsHandle(HostOpenTable(kTableLines811));
  Headers103Table = AsHandle(HostOpenTable(kTableHeaders103));
  Lines103Table = AsHandle(HostOpenTable(kTableLines103));
  CustomersTable = AsHandle(HostOpenTable(kTableCustomers));
  ProductsTable = AsHandle(HostOpenTable(kTableProducts));
  CompanyTable = AsHandle(HostOpenTable(kTableCompany));

  HostTableHandle* const inOrder[] = {Headers811Table, Lines811Table, Headers103Table,
                                      Lines103Table,   CustomersTable, ProductsTable,
                                      CompanyTable};
  for (HostTableHandle* handle : inOrder) {
    if (handle == nullptr) {
      LogMessage(kTablesFailed.c_str());
      return 1;
    }
  }
  for (HostTableHandle* handle : inOrder) HostTableSetMode(AsHostTable(handle), kTableModeAll);

  Headers811Record = Headers811Table->RecordBuffer;
  Lines811Record = Lines811Table->RecordBuffer;
  Headers103Record = Headers103Table->RecordBuffer;
  Lines103Record = Lines103Table->RecordBuffer;
  CustomersRecord = CustomersTable->RecordBuffer;
  ProductsRecord = ProductsTable->RecordBuffer;
  CompanyRecord = CompanyTable->RecordBuffer;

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

bool KeyScan::Next() { return started_ && HostQueryNext(cursor_.Storage()) == 1; }

}  // namespace zolt

// The host tables: handles and record buffers, key-ordered scans through query cursors, and the
// keyed lookups of customers, products and the company record. Lookups are index lookups (by
// line link, hash of customer number, hash of product and warehouse), never a search.
#include <cstring>
#include <unordered_set>

#include "host/dataset/host_data.h"
#include "host/dataset/loader.h"
#include "host/screen/progress.h"
#include "host/torvel/services.h"
#include "host/torvel/state.h"

using namespace zolt;

namespace torvel {
namespace {

// Answers the plug-in's table calls from the records in g_data. ConfigureTables gives each table a
// handle and a record buffer, and every fetch lays its record into that one buffer. A scan runs
// HostMakeKey, HostQueryOpen, HostQueryNext until it returns 0, HostQueryClose and
// HostQueryDestroy; the open turns the key into a range of record indexes that the cursor then
// walks. A lookup instead reads key variables that the plug-in has set through pointers. The state
// is process-wide and taken without a lock, and calls that break the cursor protocol end in
// ServiceFault.
constexpr uint32_t kHandleMagic = 0x564E5254;  // "TRNV"

// A table as the host holds it. A plug-in reads the first 12 bytes (HostTableHandle).
struct TableObject {
  // Must stay the first member: HostOpenTable hands out the address of the whole TableObject, and
  // the plug-in reads a HostTableHandle there.
  HostTableHandle handle;
  int32_t number;
  int32_t layoutSize;
  int32_t mode;
  bool missing;
  // handle.RecordBuffer points into this vector, so resizing it would leave a plug-in with a
  // dangling pointer.
  std::vector<char> buffer;
};


// The query cursor as the host keeps it, inside the plug-in's 192-byte storage. The last word
// says what became of the storage: 0 (the plug-in's mark of a fresh cursor), live or destroyed.
struct CursorState {
  uint32_t magic;
  int32_t table;       // index into the tables
  // An absolute index into the table's store, also for lines: the lines of one header are a slice
  // of all lines.
  uint32_t next;       // next record of the scan
  uint32_t end;
  uint8_t open;
};
// With 192 bytes of storage the last word starts at byte 188; the assertion below keeps
// CursorState from reaching into it.
constexpr std::size_t kLastWord = kQueryCursorSize - sizeof(uint32_t);
static_assert(sizeof(CursorState) <= kLastWord, "");
constexpr uint32_t kCursorMagic = 0x52535543;  // "CUSR"
constexpr uint32_t kCursorLive = 0x4556494C;
constexpr uint32_t kCursorDestroyed = 0x44414544;

// What HostMakeKey writes at the start of the 264-byte key buffer.
struct KeyImage {
  // Lets HostQueryOpen tell a buffer filled by HostMakeKey from one that was not.
  uint32_t magic;
  int32_t keyNumber;
  int32_t keyValue;
};
static_assert(sizeof(KeyImage) <= kKeyBufferSize, "");
constexpr uint32_t kKeyMagic = 0x5945594B;

// Plug-ins hold addresses of the table objects and of the three key variables, so these must keep
// their place for the life of the process.
struct TablesState {
  TableObject tables[kHostTableCount];
  int32_t customerKey = 0;
  int32_t productKey = 0;
  int16_t warehouseKey = 0;
  TableStats stats;
  // Addresses of cursors opened and not yet destroyed. Being a set, it counts a cursor that is
  // reopened once; the addresses are compared and not followed.
  std::unordered_set<const void*> cursorsInUse;
} g_tables;

HostData g_data;

constexpr int IndexOfTable(int32_t number) {
  for (int i = 0; i < kHostTableCount; ++i)
    if (kHostTables[i].number == number) return i;
  return -1;
}

// The number must be one that kHostTables lists, since the -1 of IndexOfTable is not checked here.
TableObject& Table(int32_t number) { return g_tables.tables[IndexOfTable(number)]; }

// The tables the keyed lookups fill, found once: a lookup runs for every invoice line.
constexpr int kCustomersAt = IndexOfTable(kTableCustomers);
constexpr int kProductsAt = IndexOfTable(kTableProducts);
static_assert(kCustomersAt >= 0 && kProductsAt >= 0, "");

// Compares addresses before anything is read through the pointer, so a foreign handle is reported
// without being dereferenced.
TableObject& CheckedTable(HostTable* table, uint16_t ordinal) {
  for (TableObject& t : g_tables.tables)
    if (reinterpret_cast<HostTable*>(&t) == table) return t;
  ServiceFault(ordinal, "not a table handle of this host");
}

uint32_t& LastWord(void* cursor) {
  return *reinterpret_cast<uint32_t*>(static_cast<char*>(cursor) + kLastWord);
}

// Accepts a closed cursor too; callers that need a running scan check open themselves.
CursorState& LiveCursor(void* cursor, uint16_t ordinal) {
  auto& state = *static_cast<CursorState*>(cursor);
  if (LastWord(cursor) != kCursorLive || state.magic != kCursorMagic)
    ServiceFault(ordinal, "the cursor was never opened, or was destroyed");
  return state;
}

// The records a key selects: [first, end) of the table's records.
bool SelectRecords(int tableIndex, int32_t keyNumber, int32_t keyValue, uint32_t* first,
                   uint32_t* end) {
  // Links count from 1: key value 3 reads links[2], and a first of 10 with a count of 4 selects
  // [10, 14). A value of zero or less, or one past the last link, selects nothing but is still a
  // valid key.
  auto range = [&](const std::vector<LineRange>& links) {
    *first = *end = 0;
    if (keyValue >= 1 && uint32_t(keyValue) <= links.size()) {
      *first = links[keyValue - 1].first;
      *end = *first + links[keyValue - 1].count;
    }
  };
  // Header keys ignore keyValue and select the whole table; line keys select the lines of one
  // link.
  const int32_t table = kHostTables[tableIndex].number;
  if (table == kTableHeaders103 && keyNumber == kKeyHeaders103) {
    *first = 0, *end = uint32_t(g_data.family103.headers.Size());
  } else if (table == kTableLines103 && keyNumber == kKeyLines103) {
    range(g_data.family103.linesOfLink);
  } else if (table == kTableHeaders811 && keyNumber == kKeyHeaders811) {
    *first = 0, *end = uint32_t(g_data.family811.headers.Size());
  } else if (table == kTableLines811 && keyNumber == kKeyLines811) {
    range(g_data.family811.linesOfLink);
  } else {
    return false;  // the table has no such key
  }
  return true;
}

// Copies sizeof(CompanyRecord) bytes, so the layout size of the company table must not be smaller.
void Fetch(TableObject& table, const CompanyRecord& record) {
  std::memcpy(table.buffer.data(), &record, sizeof record);
}

// Lays record i of a store out whole into the table's buffer (which has the record's size).
template <typename Store>
TORVEL_SSE2 void Fetch(TableObject& table, const Store& store, std::size_t i) {
  store.LayOut(i, reinterpret_cast<typename Store::RecordType*>(table.buffer.data()));
}

// Lays a record a lookup found out whole into the table's buffer.
template <typename Store>
TORVEL_SSE2 void FetchKept(TableObject& table, const Store& store, typename Store::Kept kept) {
  store.LayOut(kept, reinterpret_cast<typename Store::RecordType*>(table.buffer.data()));
}

}  // namespace

HostData& Data() { return g_data; }

bool LoadDataSet(const char* path, HostSection* host, std::vector<int32_t>* excludedCategories,
                 std::string* error) {
  const bool loaded = LayOutDataSet(path, &g_data, host, excludedCategories, error);
  // Runs after a failed load as well, so the handles and buffers are set up either way.
  ConfigureTables(*host);
  return loaded;
}

void ConfigureTables(const HostSection& host) {
  g_tables.customerKey = g_tables.productKey = 0;
  g_tables.warehouseKey = 0;
  g_tables.stats = TableStats{};
  g_tables.cursorsInUse.clear();
  for (int i = 0; i < kHostTableCount; ++i) {
    TableObject& t = g_tables.tables[i];
    // The handle and its buffer stay where they are: a plug-in may still hold them.
    if (t.buffer.size() != std::size_t(kHostTables[i].layoutSize))
      t.buffer.assign(std::size_t(kHostTables[i].layoutSize), 0);
    else
      std::fill(t.buffer.begin(), t.buffer.end(), 0);
    // HostPrivate takes the magic in bytes 0 to 3 and the table number as 16 bits in bytes 4 and
    // 5.
    std::memcpy(t.handle.HostPrivate, &kHandleMagic, 4);
    int16_t number = int16_t(kHostTables[i].number);
    std::memcpy(t.handle.HostPrivate + 4, &number, 2);
    t.handle.RecordSize = int16_t(kHostTables[i].layoutSize);
    t.handle.RecordBuffer = t.buffer.data();
    t.number = kHostTables[i].number;
    t.layoutSize = kHostTables[i].layoutSize;
    t.mode = 0;
    t.missing = false;
  }
  // Must follow the loop, which would overwrite it. Only the size the handle reports changes; the
  // buffer keeps its full layout size, because a fetch still writes the whole record.
  for (const auto& [table, size] : host.recordSizes) Table(table).handle.RecordSize = int16_t(size);
  for (int32_t table : host.missingTables) Table(table).missing = true;
}

TableStats GetTableStats() {
  // The number of undestroyed cursors is taken from the set here; the field in g_tables.stats is
  // not kept up to date.
  TableStats s = g_tables.stats;
  s.undestroyedCursors = int32_t(g_tables.cursorsInUse.size());
  return s;
}

}  // namespace torvel

using torvel::g_data;
using torvel::g_tables;

// ---- Tables ----------------------------------------------------------------------------------

extern "C" HostTable* ZOLT_CDECL Torvel_HostOpenTable(int32_t table) {
  // Opening a table again returns the same handle, and so the same record buffer. An unknown
  // number and a table marked missing both give null.
  int i = torvel::IndexOfTable(table);
  if (i < 0 || g_tables.tables[i].missing) return nullptr;
  return reinterpret_cast<HostTable*>(&g_tables.tables[i]);
}

extern "C" void ZOLT_CDECL Torvel_HostTableSetMode(HostTable* table, int32_t mode) {
  torvel::CheckedTable(table, zolt::kOrdinal_HostTableSetMode).mode = mode;
  ++g_tables.stats.setModeCalls;
}

extern "C" void ZOLT_CDECL Torvel_HostService51429(int32_t) { ++g_tables.stats.service51429Calls; }

// ---- Key-ordered scans -----------------------------------------------------------------------

extern "C" void ZOLT_CDECL Torvel_HostMakeKey(int32_t keyNumber, int32_t, void* keyBuffer,
                                               int32_t keyValue) {
  if (!keyBuffer) torvel::ServiceFault(zolt::kOrdinal_HostMakeKey, "no key buffer");
  // The key carries its own number so that HostQueryOpen can compare it with the one it is given.
  // Only the start of the buffer is written.
  const torvel::KeyImage key{torvel::kKeyMagic, keyNumber, keyValue};
  std::memcpy(keyBuffer, &key, sizeof key);
}

extern "C" int32_t ZOLT_CDECL Torvel_HostQueryOpen(void* cursor, HostTable* table,
                                                   int32_t keyNumber, void* keyBuffer, int32_t,
                                                   int32_t) {
  constexpr uint16_t kOrdinal = zolt::kOrdinal_HostQueryOpen;
  if (!cursor || !keyBuffer) torvel::ServiceFault(kOrdinal, "no cursor or no key buffer");
  // The last word is judged first, because in a fresh cursor the other bytes may hold anything;
  // state.open is read only once the word says live.
  uint32_t& last = torvel::LastWord(cursor);
  auto& state = *static_cast<torvel::CursorState*>(cursor);
  if (last != 0 && last != torvel::kCursorLive)
    torvel::ServiceFault(kOrdinal, last == torvel::kCursorDestroyed
                                       ? "the cursor was destroyed"
                                       : "the cursor's last word was not set to zero before first use");
  // A cursor that was closed but not destroyed may be opened again for another scan.
  if (last == torvel::kCursorLive && state.open)
    torvel::ServiceFault(kOrdinal, "the cursor is opened again before it was closed");
  torvel::TableObject& t = torvel::CheckedTable(table, kOrdinal);
  torvel::KeyImage key;
  std::memcpy(&key, keyBuffer, sizeof key);
  if (key.magic != torvel::kKeyMagic || key.keyNumber != keyNumber)
    torvel::ServiceFault(kOrdinal, "the key buffer was not made for this key number");

  // Written only after all checks have passed. The table is kept as its index, found by
  // subtracting the start of the array.
  state = torvel::CursorState{torvel::kCursorMagic, int32_t(&t - g_tables.tables), 0, 0, 1};
  last = torvel::kCursorLive;
  ++g_tables.stats.queryOpens;
  ++g_tables.stats.openQueries;
  g_tables.cursorsInUse.insert(cursor);
  // A key the table does not have returns 0, yet the cursor counts as open and must be closed
  // before it is destroyed. A known key that selects no records returns 1, and the first
  // HostQueryNext returns 0.
  if (!torvel::SelectRecords(state.table, keyNumber, key.keyValue, &state.next, &state.end)) {
    state.next = state.end = 0;
    return 0;
  }
  return 1;
}

extern "C" TORVEL_SSE2 int32_t ZOLT_CDECL Torvel_HostQueryNext(void* cursor) {
  auto& state = torvel::LiveCursor(cursor, zolt::kOrdinal_HostQueryNext);
  if (!state.open) torvel::ServiceFault(zolt::kOrdinal_HostQueryNext, "the cursor is not open");
  // The end can be asked for repeatedly; the cursor stays open and the buffer keeps the last
  // record.
  if (state.next >= state.end) return 0;
  // Two cursors on one table share this buffer, so a fetch through either replaces the record the
  // other one read.
  torvel::TableObject& t = g_tables.tables[state.table];
  const uint32_t i = state.next++;
  torvel::CountFetchedRecord();
  switch (t.number) {
    case kTableHeaders103: torvel::Fetch(t, g_data.family103.headers, i); break;
    case kTableLines103: torvel::Fetch(t, g_data.family103.lines, i); break;
    case kTableHeaders811: torvel::Fetch(t, g_data.family811.headers, i); break;
    case kTableLines811: torvel::Fetch(t, g_data.family811.lines, i); break;
    default: return 0;
  }
  return 1;
}

extern "C" void ZOLT_CDECL Torvel_HostQueryClose(void* cursor) {
  auto& state = torvel::LiveCursor(cursor, zolt::kOrdinal_HostQueryClose);
  if (!state.open) torvel::ServiceFault(zolt::kOrdinal_HostQueryClose,
      "the cursor is closed twice");
  // The last word stays live, which is what permits a reopen or the destroy that follows.
  state.open = 0;
  ++g_tables.stats.queryCloses;
  --g_tables.stats.openQueries;
}

extern "C" void ZOLT_CDECL Torvel_HostQueryDestroy(void* cursor) {
  constexpr uint16_t kOrdinal = zolt::kOrdinal_HostQueryDestroy;
  if (!cursor) torvel::ServiceFault(kOrdinal, "no cursor");
  // A cursor may be destroyed if it was never opened (last word 0) or if it is live and closed.
  uint32_t& last = torvel::LastWord(cursor);
  if (last == torvel::kCursorDestroyed) torvel::ServiceFault(kOrdinal, "the cursor is destroyed twice");
  if (last == torvel::kCursorLive && static_cast<torvel::CursorState*>(cursor)->open)
    torvel::ServiceFault(kOrdinal, "the cursor is destroyed while its scan is open");
  if (last != 0 && last != torvel::kCursorLive)
    torvel::ServiceFault(kOrdinal, "the cursor's last word was not set to zero before first use");
  // The storage can serve as a cursor again only after its last word is set back to zero.
  last = torvel::kCursorDestroyed;
  ++g_tables.stats.queryDestroys;
  // Does nothing for a cursor that was never opened, although queryDestroys has counted it.
  g_tables.cursorsInUse.erase(cursor);
}

// ---- Keyed lookups ---------------------------------------------------------------------------

extern "C" int32_t* ZOLT_CDECL Torvel_HostCustomerKey() { return &g_tables.customerKey; }

// A customer that is not there leaves the record buffer as it was.
extern "C" TORVEL_SSE2 int32_t ZOLT_CDECL Torvel_HostReadCustomer(int32_t) {
  // The customer comes from the key variable, not from the argument, so the plug-in must store the
  // number through HostCustomerKey first.
  const auto kept = g_data.customers.Find(g_tables.customerKey);
  if (!kept) return 0;
  torvel::FetchKept(g_tables.tables[torvel::kCustomersAt], g_data.customers, kept);
  return 1;
}

extern "C" int32_t* ZOLT_CDECL Torvel_HostProductKey() { return &g_tables.productKey; }
extern "C" int16_t* ZOLT_CDECL Torvel_HostWarehouseKey() { return &g_tables.warehouseKey; }

extern "C" TORVEL_SSE2 int32_t ZOLT_CDECL Torvel_HostReadProduct(int32_t, int32_t) {
  // Product and warehouse form one key. Both variables keep their values between calls, so a
  // changed product is looked up in the warehouse set last.
  const auto kept =
      g_data.products.Find(torvel::ProductKey(g_tables.productKey, g_tables.warehouseKey));
  // As with customers, a miss leaves the previous product in the buffer; the caller has to check
  // the result.
  if (!kept) return 0;
  torvel::FetchKept(g_tables.tables[torvel::kProductsAt], g_data.products, kept);
  return 1;
}

// Only the company table (59) is read as a whole record.
extern "C" int32_t ZOLT_CDECL Torvel_HostReadRecord(int32_t, HostTable* table) {
  torvel::TableObject& t = torvel::CheckedTable(table, zolt::kOrdinal_HostReadRecord);
  if (t.number != kTableCompany) return 0;
  torvel::Fetch(t, g_data.company);
  return 1;
}

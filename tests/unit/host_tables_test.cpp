// The reference host's tables as the plug-in sees them, and the plug-in's table opening.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "collect/query_cursor.h"
#include "contract/host_calls.h"
#include "export/export_object.h"
#include "host/dataset/host_data.h"
#include "host/torvel/state.h"
#include "tests/unit/harness.h"

namespace zolt {
namespace {

class HostTablesTest : public testing::HostTest {
 protected:
  // The data file is written and named in setup before StartHost, the order StartWithTables keeps
  // too. A second call in the same test writes over the same path, which lets a test restart the
  // host with other data.
  void StartWith(const std::string& json) {
    path_ = home + "/data.json";
    testing::WriteFile(path_, json);
    setup.dataFile = path_.c_str();
    StartHost();
  }
  void StartWithTables() {
    path_ = testing::SourcePath("tests/fixtures/tables.json");
    setup.dataFile = path_.c_str();
    StartHost();
  }
  static HostTableHandle* Open(int32_t table) {
    // A table the host can't open gives a null handle; HandlesReportRecordSizesAndTheirBuffer
    // relies on this for 201 and 36.
    return reinterpret_cast<HostTableHandle*>(HostOpenTable(table));
  }
  // One field of every record a key scan yields.
  template <typename Record, typename Read>
  static auto Scan(int32_t table, int32_t key, int32_t value, Read read) {
    // The handle is not checked here, so the table must exist, and Record must be the layout of
    // that table because the buffer is simply cast to it.
    HostTableHandle* handle = Open(table);
    std::vector<decltype(read(std::declval<const Record&>()))> out;
    // Declared before the scan so that it is destroyed after it: a cursor destroyed while its scan
    // is open stops the host, as ScanProtocolMistakesStopTheHost shows.
    QueryCursor cursor;
    KeyScan scan(cursor, handle, key, value);
    while (scan.Next()) out.push_back(read(*reinterpret_cast<const Record*>(handle->RecordBuffer)));
    return out;
  }
  static std::vector<std::string> DocumentNumbers103() {
    std::vector<std::string> out;
    HostTableHandle* handle = Open(kTableHeaders103);
    QueryCursor cursor;
    KeyScan scan(cursor, handle, kKeyHeaders103, 0);
    // Each step puts the next record into the same buffer, so the number is copied into a string
    // of its own before the scan moves on.
    while (scan.Next())
      out.emplace_back(reinterpret_cast<const Header103Record*>(handle->RecordBuffer)->DocumentNumber);
    return out;
  }

 private:
  // A member, not a local, so the characters behind the pointer given to setup.dataFile outlast
  // the call that set it.
  std::string path_;
};

TEST_F(HostTablesTest, HandlesReportRecordSizesAndTheirBuffer) {
  // Table 35 takes its size from this override, hence the 1500 expected below; the other sizes are
  // the ones the host reports without being told.
  StartWith(R"({"host": {"record_sizes": {"35": 1500}, "missing_tables": [201]}})");
  const struct {
    int32_t table;
    int16_t size;
  } expected[] = {{44, 1469}, {45, 515}, {46, 1024}, {47, 256}, {35, 1500},
                  {49, 1024}, {59, 2304}, {48, 216}};
  for (const auto& e : expected) {
    SCOPED_TRACE(e.table);
    HostTableHandle* handle = Open(e.table);
    ASSERT_NE(handle, nullptr);
    int16_t atByte6;
    char* atByte8;
    // The size and the buffer pointer are read at raw offsets 6 and 8, not through the struct's
    // members, so the check holds the byte layout itself. Copying four bytes fills the whole
    // pointer only where pointers are four bytes wide.
    std::memcpy(&atByte6, reinterpret_cast<char*>(handle) + 6, 2);
    std::memcpy(&atByte8, reinterpret_cast<char*>(handle) + 8, 4);
    EXPECT_EQ(atByte6, e.size);
    EXPECT_NE(atByte8, nullptr);
    EXPECT_EQ(Open(e.table), handle) << "one handle per table";
  }
  EXPECT_EQ(Open(201), nullptr);
  // Table 36 is not listed as missing in the data, yet it opens to null as well.
  EXPECT_EQ(Open(36), nullptr);
}

TEST_F(HostTablesTest, KeyScansYieldDocumentsInFileOrderAndExactlyTheirLines) {
  StartWithTables();
  using Links = std::vector<int32_t>;
  using Products = std::vector<int16_t>;
  auto link811 = [](const Header811Record& r) -> int32_t { return r.LineLink; };
  auto link103 = [](const Header103Record& r) -> int32_t { return r.LineLink; };
  auto product103 = [](const Line103Record& r) -> int16_t { return r.Product; };
  auto product811 = [](const Line811Record& r) -> int16_t { return r.Product; };

  // Key value 0 yields every header, while the same 0 on a line key below yields nothing.
  EXPECT_EQ(DocumentNumbers103(), (std::vector<std::string>{"FV 1", "FV 2", "FV 3"}));
  EXPECT_EQ(Scan<Header811Record>(kTableHeaders811, kKeyHeaders811, 0, link811), (Links{1, 2}));
  EXPECT_EQ(Scan<Header103Record>(kTableHeaders103, kKeyHeaders103, 0, link103), (Links{1, 2, 3}));

  EXPECT_EQ(Scan<Line103Record>(kTableLines103, kKeyLines103, 1, product103), (Products{1, 2}));
  // Document 2 has a header but no lines. Its scan must end at once and not run on into the line
  // of document 3, which the next check finds under its own link.
  EXPECT_EQ(Scan<Line103Record>(kTableLines103, kKeyLines103, 2, product103), (Products{}));
  EXPECT_EQ(Scan<Line103Record>(kTableLines103, kKeyLines103, 3, product103), (Products{3}));
  EXPECT_EQ(Scan<Line811Record>(kTableLines811, kKeyLines811, 2, product811), (Products{12, 13, 14}));
  for (int32_t noSuchLink : {0, -1, 4})
    EXPECT_TRUE(Scan<Line103Record>(kTableLines103, kKeyLines103, noSuchLink, product103).empty());
  // A key the table does not have starts no scan.
  EXPECT_TRUE(Scan<Line811Record>(kTableLines811, kKeyLines103, 1, product811).empty());

  // Every cursor and scan above has gone out of scope by now, so opens, closes and destroys must
  // balance, the refused key included.
  torvel::TableStats stats = torvel::GetTableStats();
  EXPECT_EQ(stats.queryOpens, stats.queryCloses);
  EXPECT_EQ(stats.queryOpens, stats.queryDestroys);
  EXPECT_EQ(stats.openQueries, 0);
  EXPECT_EQ(stats.undestroyedCursors, 0);
}

TEST_F(HostTablesTest, ACursorCanBeOpenedAgainAfterItWasClosed) {
  StartWithTables();
  HostTableHandle* lines = Open(kTableLines811);
  QueryCursor cursor;
  for (int32_t link : {1, 2, 1}) {
    // The scan lives for one pass of the loop, so it has ended before the next pass opens the same
    // cursor. Going back to link 1 after link 2 must give one line again, not the three of the
    // scan before.
    KeyScan scan(cursor, lines, kKeyLines811, link);
    int n = 0;
    while (scan.Next()) ++n;
    EXPECT_EQ(n, link == 1 ? 1 : 3);
  }
}

TEST_F(HostTablesTest, LookupsFindCustomersProductsByWarehouseAndTheCompany) {
  StartWithTables();
  HostTableHandle* customers = Open(kTableCustomers);
  // Taken once and read after later lookups: each fetch writes into the table's one buffer, so
  // this pointer sees the latest record.
  const auto* customer = reinterpret_cast<const CustomerRecord*>(customers->RecordBuffer);
  *HostCustomerKey() = 77;
  ASSERT_NE(HostReadCustomer(-1), 0);
  EXPECT_STREQ(customer->Address, "ul. Kwiatowa 5, 00-123 Warszawa");
  *HostCustomerKey() = 78;
  EXPECT_EQ(HostReadCustomer(-1), 0);

  HostTableHandle* products = Open(kTableProducts);
  const auto* product = reinterpret_cast<const ProductRecord*>(products->RecordBuffer);
  *HostProductKey() = 23;
  // The product number stays 23 and only the warehouse key changes, so the two stocks, 1500 and
  // 320, show that both keys take part in the lookup. Warehouse 3 then finds nothing.
  for (int16_t warehouse : {1, 2}) {
    *HostWarehouseKey() = warehouse;
    ASSERT_NE(HostReadProduct(-1, 0), 0);
    // The unary plus passes a promoted copy, so EXPECT_EQ binds no reference to a member inside
    // the record.
    EXPECT_EQ(+product->Stock, warehouse == 1 ? 1500 : 320);
  }
  *HostWarehouseKey() = 3;
  EXPECT_EQ(HostReadProduct(-1, 0), 0);

  HostTableHandle* company = Open(kTableCompany);
  // The company is read straight from its table, with no key set beforehand.
  ASSERT_NE(HostReadRecord(-1, reinterpret_cast<HostTable*>(company)), 0);
  EXPECT_STREQ(company->RecordBuffer + 2212, "779-231-45-06");
}

// A fetch leaves in the record buffer exactly the stored record, whatever the buffer held before
// (a longer record, or bytes the plug-in wrote into it).
TEST_F(HostTablesTest, AFetchLeavesTheWholeRecordInTheBuffer) {
  StartWithTables();
  const torvel::HostData& d = torvel::Data();
  auto scribble = [](HostTableHandle* handle) {
    // Fills the full record size, so a fetch that wrote only part of the record would leave 0xA5
    // bytes for the comparison to find.
    std::memset(handle->RecordBuffer, 0xA5, std::size_t(handle->RecordSize));
  };
  auto holds = [](HostTableHandle* handle, const auto& record) {
    return std::memcmp(handle->RecordBuffer, &record, sizeof record) == 0;
  };
  HostTableHandle* customers = Open(kTableCustomers);
  // 77 is read again after 102, so its record must also replace another customer's.
  for (int32_t number : {77, 102, 77}) {
    SCOPED_TRACE(number);
    scribble(customers);
    *HostCustomerKey() = number;
    ASSERT_NE(HostReadCustomer(-1), 0);
    const auto kept = d.customers.RecordOf(number);
    ASSERT_TRUE(kept.has_value());
    EXPECT_TRUE(holds(customers, *kept));
  }
  HostTableHandle* products = Open(kTableProducts);
  scribble(products);
  *HostProductKey() = 23;
  *HostWarehouseKey() = 2;
  ASSERT_NE(HostReadProduct(-1, 0), 0);
  const auto product = d.products.RecordOf(torvel::ProductKey(23, 2));
  ASSERT_TRUE(product.has_value());
  EXPECT_TRUE(holds(products, *product));

  HostTableHandle* lines = Open(kTableLines811);
  QueryCursor cursor;
  KeyScan scan(cursor, lines, kKeyLines811, 2);
  for (uint32_t i = 1; i < 4; ++i) {
    scribble(lines);
    ASSERT_TRUE(scan.Next());
    EXPECT_TRUE(holds(lines, d.family811.lines[i])) << i;
  }
}

TEST_F(HostTablesTest, ScanProtocolMistakesStopTheHost) {
  StartWithTables();
  HostTableHandle* headers = Open(kTableHeaders103);
  auto openWithoutZeroedLastWord = [&] {
    // A bare array stands in for QueryCursor so that nothing prepares it; the 0xAB fill leaves its
    // last word nonzero when the scan opens.
    alignas(8) unsigned char cursor[kQueryCursorSize];
    std::memset(cursor, 0xAB, sizeof cursor);
    unsigned char key[kKeyBufferSize];
    HostMakeKey(kKeyHeaders103, 0, key, 0);
    HostQueryOpen(cursor, reinterpret_cast<HostTable*>(headers), kKeyHeaders103, key, 0, 0);
  };
  // EXPECT_DEATH runs the call in a child process, so the host in this process carries on and
  // serves the second case.
  EXPECT_DEATH(openWithoutZeroedLastWord(), "last word was not set to zero");
  auto destroyWhileOpen = [&] {
    // The scan is opened by hand, without a KeyScan to close it, so the cursor's destructor runs
    // at the end of the lambda with the scan still open.
    QueryCursor cursor;
    HostMakeKey(kKeyHeaders103, 0, cursor.KeyBuffer(), 0);
    HostQueryOpen(cursor.Storage(), reinterpret_cast<HostTable*>(headers), kKeyHeaders103,
                  cursor.KeyBuffer(), 0, 0);
  };
  EXPECT_DEATH(destroyWhileOpen(), "destroyed while its scan is open");
}

// ---- The plug-in's table opening -------------------------------------------------------------

TEST_F(HostTablesTest, OpenHostTablesKeepsHandlesAndBuffersAndPreparesTheHost) {
  StartWithTables();
  CExportZOLT exporter(0);
  ASSERT_EQ(exporter.OpenHostTables(), 0);
  const struct {
    int32_t table;
    HostTableHandle* handle;
    char* buffer;
  } kept[] = {
      {44, exporter.Tables.Headers811Table, exporter.Tables.Headers811Record},
      {45, exporter.Tables.Lines811Table, exporter.Tables.Lines811Record},
      {46, exporter.Tables.Headers103Table, exporter.Tables.Headers103Record},
      {47, exporter.Tables.Lines103Table, exporter.Tables.Lines103Record},
      {35, exporter.Tables.CustomersTable, exporter.Tables.CustomersRecord},
      {49, exporter.Tables.ProductsTable, exporter.Tables.ProductsRecord},
      {59, exporter.Tables.CompanyTable, exporter.Tables.CompanyRecord},
  };
  for (const auto& k : kept) {
    SCOPED_TRACE(k.table);
    // Opening a table again returns the same handle, so a fresh Open can be compared with what the
    // exporter kept.
    EXPECT_EQ(k.handle, Open(k.table));
    EXPECT_EQ(k.buffer, Open(k.table)->RecordBuffer);
  }
  torvel::TableStats stats = torvel::GetTableStats();
  // Seven, one for each table in the list above; the extra opens in the loop add none.
  EXPECT_EQ(stats.setModeCalls, 7);
  EXPECT_EQ(stats.service51429Calls, 1);
}

TEST_F(HostTablesTest, OpenHostTablesFailsWhenAnyTableIsMissing) {
  // Each of the seven tables is left out in turn, the others staying available, so a failure at
  // any place in the opening order is covered.
  for (int32_t missing : {44, 45, 46, 47, 35, 49, 59}) {
    SCOPED_TRACE(missing);
    StartWith(R"({"host": {"missing_tables": [)" + std::to_string(missing) + "]}}");
    // The log of the previous pass would already hold the message, so it is removed to make the
    // text found below belong to this pass.
    std::remove((home + "/ExportZOLT.log").c_str());
    CExportZOLT exporter(0);
    EXPECT_EQ(exporter.OpenHostTables(), 1);
    const std::string log = testing::ReadFile(home + "/ExportZOLT.log");
    // The literal is split after \xB9 because the d that follows is a hex digit and would be read
    // as part of the escape.
    EXPECT_NE(log.find("B\xB3\xB9" "d operacji dyskowej-Initial!\nOperacja niekompletna!"),
              std::string::npos)
        << log;
    torvel::TableStats stats = torvel::GetTableStats();
    // No mode is set whichever table is missing, even if the other six open: preparing the host
    // has to wait until all of them are there.
    EXPECT_EQ(stats.setModeCalls, 0);
    EXPECT_EQ(stats.service51429Calls, 0);
  }
}

}  // namespace
}  // namespace zolt

// The row builders: header, customer and invoice line rows, and what a failed append drops.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "collect/finished_lines.h"
#include "tests/unit/collect_fixture.h"
#include "tests/unit/kept_lines.h"
#include "tests/unit/slot_override.h"

namespace zolt {
namespace {

using testing::Mz;
using Strings = std::vector<std::string>;
using testing::Column;
using testing::InvoiceHeadersOf;
using testing::InvoiceLineFields;
using testing::InvoiceLinesOf;

class RowBuildersTest : public testing::CollectTest {};

TEST_F(RowBuildersTest, HeaderRowsCarryTheDocumentsTexts) {
  StartWithFixture("customers.json");
  exporter->ScanDocuments103();
  exporter->ScanDocuments811();
  ASSERT_EQ(exporter->InvoiceHeaders.Count, 7);
  const auto headers = InvoiceHeadersOf(exporter->InvoiceHeaders);
  ASSERT_EQ(headers.size(), 7u);
  const auto& h103 = headers[0];
  EXPECT_EQ(h103.DocumentNumber, "FV 1");
  EXPECT_EQ(h103.CustomerId, "000080");
  EXPECT_EQ(h103.IssueDate, "04-03-2024");
  EXPECT_EQ(h103.DocumentNumber2, "WZ 1");
  EXPECT_EQ(h103.Seller, "Jan Kowalski");
  const auto& h811 = headers[1];
  EXPECT_EQ(h811.DocumentNumber, "FS 1");
  EXPECT_EQ(h811.CustomerId, "000077") << "the second customer number when the first is 0";
  EXPECT_EQ(h811.DocumentNumber2, "");
  EXPECT_EQ(h811.Seller, "Anna Nowak");
  EXPECT_EQ(headers[6].CustomerId, "000000");
}

TEST_F(RowBuildersTest, CustomerRowsFallBackToTheDocumentFieldByField) {
  StartWithFixture("customers.json");
  exporter->ScanDocuments103();
  exporter->ScanDocuments811();
  struct Expected {
    const char* id;
    std::string name, address, city, postalCode, nip;
    int32_t number;
  };
  const Expected expected[] = {
      // The customer record's name is empty: the document's name.
      {"000080", "Doc name", Mz("Długa 1"), Mz("Kraków"), "30-001", "1112223344", 80},
      {"000077", Mz("Hurtownia \"\"Pod Lipą\"\""), "ul. Kwiatowa 5,", "Warszawa", "00-123",
       "PL 1234567890", 77},
      // Its address is empty: the document's address, split.
      {"000081", "Sklep Zosia", "Doc street 1", "Doctown", "11-111", "1112223344", 81},
      // Its NIP is empty: the document's NIP.
      {"000082", "Sklep Basia", "Rynek 1", "Lublin", "20-300", "9999999", 82},
      // No such customer: every field from the document, none left from the customer before.
      {"000999", "Nieznany Klient", "", "", "", "1234", 999},
      // Control characters become blanks (after the address was split and trimmed).
      {"000083", "Bar Mleczny", "ul. Ogarna 21 ", Mz("Gdańsk"), "80-831", "", 83},
      {"000000", "", "", "", "", "", 0},
  };
  ASSERT_EQ(exporter->Customers.Count, 7);
  for (int32_t i = 0; i < 7; ++i) {
    const Expected& e = expected[i];
    SCOPED_TRACE(e.id);
    const auto& row = RowAt<CustomerRow>(exporter->Customers, i);
    EXPECT_STREQ(row.CustomerId, e.id);
    EXPECT_EQ(row.Name, e.name);
    EXPECT_EQ(row.Address, e.address);
    EXPECT_EQ(row.City, e.city);
    EXPECT_EQ(row.PostalCode, e.postalCode);
    EXPECT_EQ(row.Nip, e.nip);
    EXPECT_EQ(+row.CustomerNumber, e.number);
  }
}

// The customer record's address is taken as the row's field holds it, its first 100 characters
// (without a terminator in its field it runs on over the tax number), and split as it is cut: a
// postal code that the cut ends inside is no postal code.
char g_customerBytes[300];
char* g_customersRecord = nullptr;
int32_t ZOLT_CDECL LongAddressReadCustomer(int32_t) {
  auto* record = reinterpret_cast<CustomerRecord*>(g_customersRecord);
  std::memset(record, 0, sizeof *record);
  std::memcpy(record->Address, g_customerBytes, sizeof g_customerBytes);
  return 1;
}

TEST_F(RowBuildersTest, ALongCustomerAddressIsSplitAsItsFieldCutsIt) {
  const std::string pad(91, 'x');
  struct Case {
    std::string address;
    std::string street, postalCode, city;
  };
  const Case cases[] = {
      // Under 100 characters: all of it.
      {"ul. " + std::string(80, 'x') + " 00-123 Miasto", "ul. " + std::string(80, 'x'), "00-123",
       "Miasto"},
      // The code at characters 97 to 102: cut after its fourth.
      {"ul. " + pad + " 00-123 Miasto", "", "", ""},
      // A leading code: the street from the 26th character to the cut.
      {"00-123 " + std::string(120, 'M'), std::string(75, 'M'), "00-123", std::string(18, 'M')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    StartWithFixture("customers.json");
    std::memset(g_customerBytes, 0, sizeof g_customerBytes);
    std::memcpy(g_customerBytes, c.address.data(), c.address.size());
    g_customersRecord = exporter->Tables.CustomersRecord;
    testing::SlotOverride read(kSlot_HostReadCustomer,
                               reinterpret_cast<void*>(&LongAddressReadCustomer));
    Header811Record header{};
    header.CustomerNumber1 = 5;
    ASSERT_EQ(exporter->AddCustomer(&header, 811), 0);
    const auto& row = RowAt<CustomerRow>(exporter->Customers, 0);
    EXPECT_EQ(row.Address, c.street);
    EXPECT_EQ(row.PostalCode, c.postalCode);
    EXPECT_EQ(row.City, c.city);
  }
}

TEST_F(RowBuildersTest, InvoiceLineRowsFormatIdentifiersAndNumbers) {
  StartWithData(R"({"documents": [{"family": 811, "number": "FS 1", "date": "2024-03-04",
      "value_mode": true, "lines": [
        {"product": 23, "warehouse": 1, "quantity": 250, "value1": 500.0, "unit": "szt."},
        {"product": 4, "warehouse": 10, "quantity": -250, "value1": 0.0, "unit": "kg"},
        {"product": 5, "quantity": 1500, "value1": 1.0e30}]}]})");
  exporter->ScanDocuments811();
  ASSERT_EQ(exporter->InvoiceLines.Count, 3);
  const auto lines = InvoiceLinesOf(exporter->InvoiceLines);
  ASSERT_EQ(lines.size(), 3u);
  const auto& a = lines[0];
  EXPECT_EQ(a.LineNumber, "0001");
  EXPECT_EQ(a.DocumentNumber, "FS 1");
  EXPECT_EQ(a.ProductId, "001000023");
  EXPECT_EQ(a.Quantity, "0.250");
  EXPECT_EQ(a.Value, "0.05");
  EXPECT_EQ(a.Unit, "szt.");
  EXPECT_EQ(+a.Product, 23);
  EXPECT_EQ(+a.Warehouse, 1);
  const auto& b = lines[1];
  EXPECT_EQ(b.ProductId, "010000004");
  EXPECT_EQ(b.Quantity, "-0.250");
  EXPECT_EQ(b.Value, "0.00");
  // A value whose text has no room in its field is left out, not cut; the line says so, with
  // its document number, for the summary's notice.
  EXPECT_EQ(lines[2].Value, "");
  KeptLines kept(exporter->InvoiceLines);
  EXPECT_EQ(kept.Next()->EmptyValueDocument, 0);
  EXPECT_EQ(kept.Next()->EmptyValueDocument, 0);
  const KeptLineHead* empty = kept.Next();
  std::size_t length = 0;
  const char* document = EmptyValueDocumentOf(empty, &length);
  EXPECT_EQ(std::string(document, length), "FS 1");
}

TEST_F(RowBuildersTest, OneRowPerCustomerHoldsTheLastDocumentsTexts) {
  // Customer 999 is unknown to the host: each document's own texts make its row.
  StartWithData(R"({"documents": [
      {"family": 811, "number": "FS 1", "date": "2024-03-04", "customer": 999, "name": "First",
       "lines": [{"product": 1, "quantity": 1}]},
      {"family": 811, "number": "FS 2", "date": "2024-03-04", "customer": 5, "name": "Other",
       "lines": [{"product": 1, "quantity": 1}]},
      {"family": 811, "number": "FS 3", "date": "2024-03-04", "customer": 999, "name": "Last",
       "lines": [{"product": 1, "quantity": 1}]}]})");
  exporter->ScanDocuments811();
  EXPECT_EQ(exporter->InvoiceHeaders.Count, 3);
  EXPECT_EQ(ZOLT_COLUMN(exporter->Customers, CustomerRow, CustomerId),
            (Strings{"000999", "000005"}));
  EXPECT_EQ(ZOLT_COLUMN(exporter->Customers, CustomerRow, Name), (Strings{"Last", "Other"}));
}

TEST_F(RowBuildersTest, AnUnknownFamilyAddsNoRow) {
  StartWithData("{}");
  Header811Record header{};
  EXPECT_EQ(exporter->AddInvoiceHeader(&header, 104), 1);
  EXPECT_EQ(exporter->AddCustomer(&header, 0), 1);
  EXPECT_EQ(exporter->InvoiceHeaders.Count, 0);
  EXPECT_EQ(exporter->Customers.Count, 0);
}

TEST_F(RowBuildersTest, AnAllocationFailureDropsJustThatRow) {
  // Allocations of the run: header rows (1, its segment table 2), the customer index (3),
  // customer rows (4, 5), line rows (6, 7), then line rows again at the next line because the
  // failed one left the collection without room.
  setup.failAllocAt = 6;
  StartWithData(R"({"documents": [{"family": 811, "number": "FS 1", "date": "2024-03-04",
      "lines": [{"product": 1, "quantity": 1}, {"product": 2, "quantity": 1},
                {"product": 3, "quantity": 1}]}]})");
  exporter->ScanDocuments811();
  EXPECT_EQ(Stats().allocFailures, 1);
  EXPECT_EQ(exporter->InvoiceHeaders.Count, 1);
  EXPECT_EQ(exporter->Customers.Count, 1);
  EXPECT_EQ(Column(InvoiceLinesOf(exporter->InvoiceLines), &InvoiceLineFields::LineNumber),
            (Strings{"0002", "0003"}));
  EXPECT_EQ(exporter->InvoiceLines.Capacity, 50);
}

// A block of kept lines has room for 50 of the longest lines, so short lines fill it with many
// more; the next block comes only when the next line may not fit, and every line is kept in its
// order across the blocks.
TEST_F(RowBuildersTest, KeptLinesFillTheirBlocksBeforeANewOneIsTaken) {
  constexpr int kLines = 400;
  std::string lines;
  for (int i = 1; i <= kLines; ++i)
    lines += (i > 1 ? "," : "") + std::string(R"({"product": )") + std::to_string(i) +
             R"(, "quantity": 1})";
  StartWithData(R"({"documents": [{"family": 811, "date": "2024-03-04", "lines": [)" + lines + "]}]}");
  const int32_t callsBefore = Stats().allocCalls;
  exporter->ScanDocuments811();
  ASSERT_EQ(exporter->InvoiceLines.Count, kLines);
  EXPECT_EQ(exporter->InvoiceHeaders.Capacity, 50);
  const auto texts = testing::KeptLineTexts(exporter->InvoiceLines);
  std::size_t bytes = 0;
  for (const std::string& t : texts) bytes += KeptRecordSize(t.size()) + kKeptKeySize;
  // As many blocks as the bytes need (each line's record and its key), and one more at most for
  // the room each leaves at its end.
  const std::size_t blockRoom = kRowsPerGrowth * (kInvoiceLineRecord + kKeptKeySize);
  const int32_t blocks = exporter->InvoiceLines.Capacity / kRowsPerGrowth;
  EXPECT_GE(std::size_t(blocks) * blockRoom, bytes);
  EXPECT_LE(std::size_t(blocks - 1) * (blockRoom - kInvoiceLineRecord - kKeptKeySize), bytes);
  EXPECT_LT(blocks, kLines / 50) << "fewer blocks than rows of 50 would take";
  // Header block and table, customer index, block and table, then the line blocks and one table.
  EXPECT_EQ(Stats().allocCalls - callsBefore, 2 + 3 + blocks + 1);
  const auto kept = InvoiceLinesOf(exporter->InvoiceLines);
  // The keys kept apart at the blocks' backs come in the lines' order too.
  KeptLineKeys keys(exporter->InvoiceLines);
  for (int i = 0; i < kLines; ++i) {
    char expected[8];
    std::snprintf(expected, sizeof expected, "%04d", i + 1);
    ASSERT_EQ(kept[i].LineNumber, expected);
    ASSERT_EQ(+kept[i].Product, i + 1);
    ASSERT_EQ(keys.Next(), static_cast<uint32_t>(i + 1) << 16 | static_cast<uint16_t>(kept[i].Warehouse))
        << "line " << i + 1;
  }
}

}  // namespace
}  // namespace zolt

// The row builders: header, customer and invoice line rows, and what a failed append drops.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/unit/collect_fixture.h"

namespace zolt {
namespace {

using testing::Mz;
using Strings = std::vector<std::string>;

class RowBuildersTest : public testing::CollectTest {};

TEST_F(RowBuildersTest, HeaderRowsCarryTheDocumentsTexts) {
  StartWithFixture("customers.json");
  exporter->ScanDocuments103();
  exporter->ScanDocuments811();
  ASSERT_EQ(exporter->InvoiceHeaders.Count, 7);
  const auto& h103 = RowAt<InvoiceHeaderRow>(exporter->InvoiceHeaders, 0);
  EXPECT_STREQ(h103.DocumentNumber, "FV 1");
  EXPECT_STREQ(h103.CustomerId, "000080");
  EXPECT_STREQ(h103.IssueDate, "04-03-2024");
  EXPECT_STREQ(h103.DocumentNumber2, "WZ 1");
  EXPECT_STREQ(h103.Seller, "Jan Kowalski");
  const auto& h811 = RowAt<InvoiceHeaderRow>(exporter->InvoiceHeaders, 1);
  EXPECT_STREQ(h811.DocumentNumber, "FS 1");
  EXPECT_STREQ(h811.CustomerId, "000077") << "the second customer number when the first is 0";
  EXPECT_STREQ(h811.DocumentNumber2, "");
  EXPECT_STREQ(h811.Seller, "Anna Nowak");
  EXPECT_STREQ(RowAt<InvoiceHeaderRow>(exporter->InvoiceHeaders, 6).CustomerId, "000000");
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

TEST_F(RowBuildersTest, InvoiceLineRowsFormatIdentifiersAndNumbers) {
  StartWithData(R"({"documents": [{"family": 811, "number": "FS 1", "date": "2024-03-04",
      "value_mode": true, "lines": [
        {"product": 23, "warehouse": 1, "quantity": 250, "value1": 500.0, "unit": "szt."},
        {"product": 4, "warehouse": 10, "quantity": -250, "value1": 0.0, "unit": "kg"},
        {"product": 5, "quantity": 1500, "value1": 1.0e30}]}]})");
  exporter->ScanDocuments811();
  ASSERT_EQ(exporter->InvoiceLines.Count, 3);
  const auto& a = RowAt<InvoiceLineRow>(exporter->InvoiceLines, 0);
  EXPECT_STREQ(a.LineNumber, "0001");
  EXPECT_STREQ(a.DocumentNumber, "FS 1");
  EXPECT_STREQ(a.ProductId, "001000023");
  EXPECT_STREQ(a.Quantity, "0.250");
  EXPECT_STREQ(a.Value, "0.05");
  EXPECT_STREQ(a.Unit, "szt.");
  EXPECT_EQ(+a.Product, 23);
  EXPECT_EQ(+a.Warehouse, 1);
  const auto& b = RowAt<InvoiceLineRow>(exporter->InvoiceLines, 1);
  EXPECT_STREQ(b.ProductId, "010000004");
  EXPECT_STREQ(b.Quantity, "-0.250");
  EXPECT_STREQ(b.Value, "0.00");
  // A value whose text has no room in its field is left out, not cut.
  EXPECT_STREQ(RowAt<InvoiceLineRow>(exporter->InvoiceLines, 2).Value, "");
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
  EXPECT_EQ(ZOLT_COLUMN(exporter->InvoiceLines, InvoiceLineRow, LineNumber),
            (Strings{"0002", "0003"}));
  EXPECT_EQ(exporter->InvoiceLines.Capacity, 50);
}

TEST_F(RowBuildersTest, CollectionsGrowByFiftyRows) {
  std::string lines;
  for (int i = 1; i <= 51; ++i)
    lines += (i > 1 ? "," : "") + std::string(R"({"product": )") + std::to_string(i) +
             R"(, "quantity": 1})";
  StartWithData(R"({"documents": [{"family": 811, "date": "2024-03-04", "lines": [)" + lines + "]}]}");
  exporter->ScanDocuments811();
  EXPECT_EQ(exporter->InvoiceLines.Count, 51);
  EXPECT_EQ(exporter->InvoiceLines.Capacity, 100);
  EXPECT_EQ(exporter->InvoiceHeaders.Capacity, 50);
}

}  // namespace
}  // namespace zolt

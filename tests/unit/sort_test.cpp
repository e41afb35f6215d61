// Sorting and de-duplication of the stock, product and customer collections.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "collect/sort.h"
#include "host/torvel/state.h"
#include "tests/unit/collect_fixture.h"

namespace zolt {
namespace {

using Strings = std::vector<std::string>;

class SortTest : public testing::CollectTest {
 protected:
  void SetUp() override {
    CollectTest::SetUp();
    StartWithData("{}");
  }
  template <typename Row>
  Row& Append(RecArray& rows) {
    auto* row = static_cast<Row*>(AppendZeroRow(rows, sizeof(Row), exporter->RowsDropped));
    ++rows.Count;
    return *row;
  }
  // A stock and a product row for one product in one warehouse; the tag tells copies apart.
  void AddProduct(int16_t warehouse, int16_t product, const char* tag = "") {
    auto& s = Append<StockRow>(exporter->Stock);
    std::snprintf(s.ProductId, sizeof s.ProductId, "%03d%06d", warehouse, product);
    std::snprintf(s.Unit, sizeof s.Unit, "%s", tag);
    s.Product = product;
    s.Warehouse = warehouse;
    auto& p = Append<ProductRow>(exporter->Products);
    std::memcpy(p.ProductId, s.ProductId, sizeof p.ProductId);
    p.Product = product;
    p.Warehouse = warehouse;
  }
  void AddCustomer(int32_t number, const char* name = "") {
    auto& c = Append<CustomerRow>(exporter->Customers);
    std::snprintf(c.CustomerId, sizeof c.CustomerId, "%06d", number);
    std::snprintf(c.Name, sizeof c.Name, "%s", name);
    c.CustomerNumber = number;
  }
  Strings StockIds() const { return ZOLT_COLUMN(exporter->Stock, StockRow, ProductId); }
  Strings ProductIds() const { return ZOLT_COLUMN(exporter->Products, ProductRow, ProductId); }
  Strings CustomerIds() const { return ZOLT_COLUMN(exporter->Customers, CustomerRow, CustomerId); }
};

TEST_F(SortTest, IdenticalRowsBecomeOne) {
  for (int i = 0; i < 3; ++i) AddProduct(1, 23);
  AddCustomer(77, "first");
  AddCustomer(77, "second");
  EXPECT_EQ(exporter->SortAndDeduplicate(), 0);
  EXPECT_EQ(StockIds(), (Strings{"001000023"}));
  EXPECT_EQ(ProductIds(), (Strings{"001000023"}));
  EXPECT_EQ(CustomerIds(), (Strings{"000077"}));
  EXPECT_EQ(exporter->Stock.Capacity, 50) << "storage is never shrunk";
}

TEST_F(SortTest, RowsSortByIdentifierTextAndOnlyEqualNumbersAreDuplicates) {
  AddProduct(10, 1);
  AddProduct(2, 23);
  AddProduct(9, 32000);
  AddProduct(1, 23);
  AddProduct(2, 23);
  AddProduct(1, 23);
  AddProduct(9, 5);
  exporter->SortAndDeduplicate();
  const Strings expected{"001000023", "002000023", "009000005", "009032000", "010000001"};
  EXPECT_EQ(StockIds(), expected);
  EXPECT_EQ(ProductIds(), expected);
}

// Of equal identifiers the last row in scan order stays, however many there are and however they
// are mixed with others, and likewise for stock rows of one product.
TEST_F(SortTest, TheLastRowOfEachIdentifierInScanOrderStays) {
  for (int i = 0; i < 700; ++i) {
    AddCustomer(1000 - i % 7, ("name " + std::to_string(i)).c_str());
    AddProduct(1, static_cast<int16_t>(50 - i % 3), std::to_string(i).c_str());
  }
  ASSERT_EQ(exporter->SortAndDeduplicate(), 0);
  EXPECT_EQ(CustomerIds(), (Strings{"000994", "000995", "000996", "000997", "000998", "000999",
                                    "001000"}));
  EXPECT_EQ(ZOLT_COLUMN(exporter->Customers, CustomerRow, Name),
            (Strings{"name 699", "name 698", "name 697", "name 696", "name 695", "name 694",
                     "name 693"}));
  EXPECT_EQ(ZOLT_COLUMN(exporter->Stock, StockRow, Unit), (Strings{"698", "697", "699"}));
}

TEST_F(SortTest, CustomerZeroSortsFirstAndIsKeptWithEveryoneAfterIt) {
  AddCustomer(215);
  AddCustomer(0);
  AddCustomer(77);
  AddCustomer(0);
  AddCustomer(102);
  exporter->SortAndDeduplicate();
  EXPECT_EQ(CustomerIds(), (Strings{"000000", "000077", "000102", "000215"}));
}

TEST_F(SortTest, EmptyAndSingleCollectionsStayAsTheyAre) {
  AddCustomer(5);
  exporter->SortAndDeduplicate();
  EXPECT_EQ(exporter->Stock.Count, 0);
  EXPECT_EQ(exporter->Products.Count, 0);
  EXPECT_EQ(CustomerIds(), (Strings{"000005"}));
}

// Identifiers of one length and only digits sort by their numbers; any other mix (a sign, a
// longer number, a shorter one) by their bytes. Either way the rows come out in the identifiers'
// byte order, the last of each number kept: a model sorted by text says which.
TEST_F(SortTest, EveryMixOfIdentifiersComesOutInByteOrder) {
  const std::vector<std::vector<int32_t>> cases = {
      {215, 0, 77, 999999, 77, 16777216, 5},         // a number past the width: seven digits
      {215, 0, 77, 999999, 77, 100000, 5},           // six digits each
      {-5, 12, -5, 0, -123456, 7},                   // signs
      {-5, -12, 5, 12345, -99999, 0, -12},           // signs, all six characters long
      {1234567, 123456, 12345678, 1234567, 99, 98},  // several lengths
      {5, 1000001, 1000000},                         // longer ones after a shorter one
      {999998, 1, 65536, 256, 255, 65535, 16777215, 999998},
  };
  for (const auto& numbers : cases) {
    SCOPED_TRACE(::testing::PrintToString(numbers));
    exporter->ReleaseRows();
    std::map<std::string, std::string> model;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      const std::string tag = std::to_string(i);
      AddCustomer(numbers[i], tag.c_str());
      char id[32];
      std::snprintf(id, sizeof id, "%06d", numbers[i]);
      model[id] = tag;
    }
    ASSERT_EQ(exporter->SortAndDeduplicate(), 0);
    Strings ids, names;
    for (const auto& [id, tag] : model) {
      ids.push_back(id);
      names.push_back(tag);
    }
    EXPECT_EQ(CustomerIds(), ids);
    EXPECT_EQ(ZOLT_COLUMN(exporter->Customers, CustomerRow, Name), names);
  }
  // Product identifiers whose numbers need every byte of a 32-bit number.
  exporter->ReleaseRows();
  AddProduct(999, 32767, "a");
  AddProduct(17, 1, "b");
  AddProduct(999, 32766, "c");
  AddProduct(256, 0, "d");
  AddProduct(999, 32767, "e");
  ASSERT_EQ(exporter->SortAndDeduplicate(), 0);
  EXPECT_EQ(StockIds(), (Strings{"017000001", "256000000", "999032766", "999032767"}));
  EXPECT_EQ(ZOLT_COLUMN(exporter->Stock, StockRow, Unit), (Strings{"b", "d", "c", "e"}));
}

// Many rows with repeated identifiers, against a model: a stable sort by identifier keeping the
// last row of each product and warehouse. Once with the host's memory for the sort's positions,
// once without any (the rows are then sorted in place).
class ManyRowsSortTest : public SortTest {
 protected:
  void Check(bool hostMemory) {
    std::map<std::pair<int, int>, std::string> last;
    std::map<int, std::string> lastCustomer;
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    for (int i = 0; i < 1500; ++i) {
      const int16_t warehouse = int16_t(next() % 12), product = int16_t(next() % 400 + 1);
      const std::string tag = std::to_string(i);
      AddProduct(warehouse, product, tag.c_str());
      last[{warehouse, product}] = tag;
      const int customer = int(next() % 300) * (next() % 2 ? 1 : 1000);
      AddCustomer(customer, tag.c_str());
      lastCustomer[customer] = tag;
    }
    if (!hostMemory) {
      TorvelSetup none = setup;
      none.failAllocAt = 1;
      none.failAllocPersist = 1;
      torvel::ConfigureMemory(none);
    }
    exporter->SortAndDeduplicate();
    Strings ids, tags, customerIds, names;
    for (const auto& [key, tag] : last) {
      char id[16];
      std::snprintf(id, sizeof id, "%03d%06d", key.first, key.second);
      ids.push_back(id);
      tags.push_back(tag);
    }
    for (const auto& [number, tag] : lastCustomer) {
      char id[16];
      std::snprintf(id, sizeof id, "%06d", number);
      customerIds.push_back(id);
      names.push_back(tag);
    }
    // The model's maps order by number; as text the ids order the same way here, since the
    // numbers are non-negative and below the width.
    EXPECT_EQ(StockIds(), ids);
    EXPECT_EQ(ZOLT_COLUMN(exporter->Stock, StockRow, Unit), tags);
    EXPECT_EQ(ProductIds(), ids);
    EXPECT_EQ(CustomerIds(), customerIds);
    EXPECT_EQ(ZOLT_COLUMN(exporter->Customers, CustomerRow, Name), names);
    EXPECT_EQ(Stats().allocFailures > 0, !hostMemory);
  }
};

TEST_F(ManyRowsSortTest, WithHostMemoryForThePositions) { Check(true); }
TEST_F(ManyRowsSortTest, WithoutHostMemoryInPlace) { Check(false); }

TEST(CompareTest, EmptyKeysSortAfterEveryOtherKeyInBothArgumentOrders) {
  CustomerRow empty{}, empty2{}, a{}, b{}, high{};
  std::strcpy(a.CustomerId, "000077");
  std::strcpy(b.CustomerId, "000102");
  high.CustomerId[0] = '\xA5';  // a byte above 0x7F compares as unsigned
  EXPECT_EQ(CompareRowKeys(&empty, &empty2), 0);
  EXPECT_EQ(CompareRowKeys(&empty, &a), 1);
  EXPECT_EQ(CompareRowKeys(&a, &empty), -1);
  EXPECT_EQ(CompareRowKeys(&a, &b), -1);
  EXPECT_EQ(CompareRowKeys(&b, &a), 1);
  EXPECT_EQ(CompareRowKeys(&a, &a), 0);
  EXPECT_EQ(CompareRowKeys(&b, &high), -1);
  EXPECT_EQ(CompareRowKeys(&high, &empty), -1);

  StockRow s1{}, s2{}, none{};
  std::strcpy(s1.StockDate, "99-99-9999");  // the date is not part of the key
  std::strcpy(s1.ProductId, "001000023");
  std::strcpy(s2.ProductId, "001000024");
  EXPECT_EQ(CompareStockRows(&s1, &s2), -1);
  EXPECT_EQ(CompareStockRows(&s2, &s1), 1);
  EXPECT_EQ(CompareStockRows(&none, &s1), 1);
  EXPECT_EQ(CompareStockRows(&s1, &none), -1);
  EXPECT_EQ(CompareStockRows(&none, &none), 0);
}

}  // namespace
}  // namespace zolt

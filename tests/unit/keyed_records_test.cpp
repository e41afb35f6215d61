// The reference host's records kept by key (product and customer lookups): every key finds its
// own record and no other, across the table's growth.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "contract/host_records.h"
#include "host/dataset/host_data.h"
#include "host/dataset/keyed_records.h"

namespace zolt {
namespace {

using Products = torvel::KeyedRecords<uint64_t, ProductRecord, torvel::ProductFields>;
using Customers = torvel::KeyedRecords<int32_t, CustomerRecord, torvel::CustomerFields>;

ProductRecord ProductNumbered(std::size_t i) {
  ProductRecord p{};
  const std::string name = "product " + std::to_string(i);
  name.copy(p.Name, sizeof p.Name - 1);
  p.Stock = int32_t(i);
  return p;
}

TEST(KeyedRecordsTest, FindsEveryKeyItHoldsAndNoOtherAcrossGrowth) {
  Products products;
  EXPECT_EQ(products.Find(0), nullptr) << "an empty table has no slots to look in";
  // Keys that differ only in the warehouse bits, and product numbers far apart (negative ones
  // included), as the data sets have them; many enough to grow the table several times.
  // Product numbers that agree in their low 16 bits (0 and 65536, 1 and 65537, -1 and
  // 2147483647) give keys of the same low 32 bits in every warehouse.
  std::vector<uint64_t> keys;
  for (int32_t product : {0, 1, 2, 23, 65536, 65537, -1, -70000, 2147483647})
    for (int16_t warehouse : {0, 1, 2, 5, -1}) keys.push_back(torvel::ProductKey(product, warehouse));
  for (int32_t product = 100; product < 5100; ++product) keys.push_back(torvel::ProductKey(product, 3));
  for (std::size_t i = 0; i < keys.size(); ++i) ASSERT_TRUE(products.Add(keys[i], ProductNumbered(i)));
  EXPECT_EQ(products.Size(), keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const auto got = products.RecordOf(keys[i]);
    ASSERT_TRUE(got.has_value()) << keys[i];
    EXPECT_EQ(+got->Stock, int32_t(i));
    EXPECT_EQ(std::string(got->Name), "product " + std::to_string(i));
  }
  for (uint64_t missing : {torvel::ProductKey(23, 3), torvel::ProductKey(5100, 3),
                           torvel::ProductKey(-2, 0), torvel::ProductKey(99, 3),
                           torvel::ProductKey(65536 + 23, 1), torvel::ProductKey(131072, 0)})
    EXPECT_EQ(products.Find(missing), nullptr) << missing;

  std::vector<int> visits(keys.size());
  products.ForEach([&](uint64_t key, Products::Kept kept) {
    ProductRecord p;
    products.LayOut(kept, &p);
    ASSERT_LT(std::size_t(p.Stock), keys.size());
    EXPECT_EQ(keys[std::size_t(p.Stock)], key);
    ++visits[std::size_t(p.Stock)];
  });
  EXPECT_EQ(visits, std::vector<int>(keys.size(), 1)) << "every record once";
}

TEST(KeyedRecordsTest, ASecondRecordOfAKeyKeepsTheFirst) {
  Customers customers;
  CustomerRecord first{}, second{};
  std::string("first").copy(first.Name, 5);
  std::string("second").copy(second.Name, 6);
  EXPECT_TRUE(customers.Add(-5, first));
  EXPECT_FALSE(customers.Add(-5, second));
  EXPECT_EQ(customers.Size(), 1u);
  ASSERT_TRUE(customers.RecordOf(-5).has_value());
  EXPECT_STREQ(customers.RecordOf(-5)->Name, "first");
  customers.Clear();
  EXPECT_TRUE(customers.Empty());
  EXPECT_EQ(customers.Find(-5), nullptr);
  EXPECT_TRUE(customers.Add(-5, second));
  EXPECT_STREQ(customers.RecordOf(-5)->Name, "second");
}

}  // namespace
}  // namespace zolt

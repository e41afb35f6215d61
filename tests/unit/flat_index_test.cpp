// The reference host's flat index of record positions (product and customer lookups).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "host/dataset/flat_index.h"
#include "host/dataset/host_data.h"

namespace zolt {
namespace {

TEST(FlatIndexTest, FindsEveryKeyItHoldsAndNoOtherAcrossGrowth) {
  torvel::FlatIndex<uint64_t> index;
  // Keys that differ only in the warehouse bits, and product numbers far apart (negative ones
  // included), as the data sets have them; many enough to grow the table several times.
  // Product numbers that agree in their low 16 bits (0 and 65536, 1 and 65537, -1 and
  // 2147483647) give keys of the same low 32 bits, the slots' tags, in every warehouse: only the
  // whole key tells them apart.
  std::vector<uint64_t> keys;
  auto keyAt = [&](uint32_t position) { return keys.at(position); };
  EXPECT_EQ(index.Find(0, keyAt), nullptr) << "an empty index has no slots to look in";
  for (int32_t product : {0, 1, 2, 23, 65536, 65537, -1, -70000, 2147483647})
    for (int16_t warehouse : {0, 1, 2, 5, -1}) keys.push_back(torvel::ProductKey(product, warehouse));
  for (int32_t product = 100; product < 5100; ++product) keys.push_back(torvel::ProductKey(product, 3));
  for (std::size_t i = 0; i < keys.size(); ++i) ASSERT_TRUE(index.Insert(keys[i], uint32_t(i), keyAt));
  EXPECT_EQ(index.Size(), keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const uint32_t* at = index.Find(keys[i], keyAt);
    ASSERT_NE(at, nullptr) << keys[i];
    EXPECT_EQ(*at, i);
  }
  for (uint64_t missing : {torvel::ProductKey(23, 3), torvel::ProductKey(5100, 3),
                           torvel::ProductKey(-2, 0), torvel::ProductKey(99, 3),
                           torvel::ProductKey(65536 + 23, 1), torvel::ProductKey(131072, 0)})
    EXPECT_EQ(index.Find(missing, keyAt), nullptr) << missing;

  std::vector<int> visits(keys.size());
  index.ForEach([&](uint32_t position) { ++visits.at(position); });
  EXPECT_EQ(visits, std::vector<int>(keys.size(), 1)) << "every position once";
}

TEST(FlatIndexTest, ASecondInsertOfAKeyKeepsTheFirstPosition) {
  torvel::FlatIndex<int32_t> index;
  auto keyAt = [](uint32_t) { return int32_t(-5); };
  EXPECT_TRUE(index.Insert(-5, 7, keyAt));
  EXPECT_FALSE(index.Insert(-5, 8, keyAt));
  EXPECT_EQ(index.Size(), 1u);
  ASSERT_NE(index.Find(-5, keyAt), nullptr);
  EXPECT_EQ(*index.Find(-5, keyAt), 7u);
  index.Clear();
  EXPECT_TRUE(index.Empty());
  EXPECT_EQ(index.Find(-5, keyAt), nullptr);
  EXPECT_TRUE(index.Insert(-5, 9, keyAt));
}

}  // namespace
}  // namespace zolt

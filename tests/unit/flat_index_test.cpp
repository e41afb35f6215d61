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
  EXPECT_EQ(index.Find(0), nullptr) << "an empty index has no slots to look in";
  // Keys that differ only in the warehouse bits, and product numbers far apart (negative ones
  // included), as the data sets have them; many enough to grow the table several times.
  std::vector<uint64_t> keys;
  for (int32_t product : {0, 1, 2, 23, 65536, -1, -70000, 2147483647})
    for (int16_t warehouse : {0, 1, 2, 5, -1}) keys.push_back(torvel::ProductKey(product, warehouse));
  for (int32_t product = 100; product < 5100; ++product) keys.push_back(torvel::ProductKey(product, 3));
  for (std::size_t i = 0; i < keys.size(); ++i) ASSERT_TRUE(index.Insert(keys[i], uint32_t(i)));
  EXPECT_EQ(index.Size(), keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const uint32_t* at = index.Find(keys[i]);
    ASSERT_NE(at, nullptr) << keys[i];
    EXPECT_EQ(*at, i);
  }
  for (uint64_t missing : {torvel::ProductKey(23, 3), torvel::ProductKey(5100, 3),
                           torvel::ProductKey(-2, 0), torvel::ProductKey(99, 3)})
    EXPECT_EQ(index.Find(missing), nullptr) << missing;

  std::size_t visited = 0;
  index.ForEach([&](uint64_t key, uint32_t position) {
    ++visited;
    EXPECT_EQ(keys[position], key);
  });
  EXPECT_EQ(visited, keys.size());
}

TEST(FlatIndexTest, ASecondInsertOfAKeyKeepsTheFirstPosition) {
  torvel::FlatIndex<int32_t> index;
  EXPECT_TRUE(index.Insert(-5, 7));
  EXPECT_FALSE(index.Insert(-5, 8));
  EXPECT_EQ(index.Size(), 1u);
  ASSERT_NE(index.Find(-5), nullptr);
  EXPECT_EQ(*index.Find(-5), 7u);
  index.Clear();
  EXPECT_TRUE(index.Empty());
  EXPECT_EQ(index.Find(-5), nullptr);
  EXPECT_TRUE(index.Insert(-5, 9));
}

}  // namespace
}  // namespace zolt

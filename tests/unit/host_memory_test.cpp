// The reference host's memory: the block pool's places, taken again once given back and carved
// again from the start once none is out, and the memory services over it (a block keeps its
// bytes wherever HostRealloc moves it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "contract/host_calls.h"
#include "host/torvel/block_pool.h"
#include "tests/unit/harness.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace zolt {
namespace {

using torvel::BlockPool;

TEST(BlockPoolTest, PlacesAreWholeGranules) {
  const std::pair<std::size_t, std::size_t> cases[] = {
      {1, 64}, {64, 64}, {65, 128}, {1000, 1024}, {BlockPool::kLargestPlace, BlockPool::kLargestPlace}};
  for (const auto& [bytes, place] : cases) EXPECT_EQ(BlockPool::PlaceFor(bytes), place) << bytes;
}

TEST(BlockPoolTest, APlaceGivenBackIsTakenAgainByItsSizeOnly) {
  BlockPool pool;
  char* a = static_cast<char*>(pool.Take(100));
  char* b = static_cast<char*>(pool.Take(100));
  char* c = static_cast<char*>(pool.Take(5000));
  ASSERT_TRUE(a && b && c);
  pool.GiveBack(a, 100);
  EXPECT_NE(pool.Take(5000), a);       // another size: a new place
  EXPECT_EQ(pool.Take(120), a);        // the same place size
  EXPECT_EQ(pool.PlacesOut(), 4u);
}

// A call's blocks, given back at its end: the next call's blocks take the same memory, and the
// pool maps nothing more; every place is writable, on a granule and apart from the others.
TEST(BlockPoolTest, ASecondRoundTakesTheSameMemory) {
  BlockPool pool;
  const std::size_t sizes[] = {100, 20000, BlockPool::kLargestPlace, 64, 300000, 5000};
  std::vector<std::size_t> round;
  for (int i = 0; i < 40; ++i) round.push_back(sizes[i % std::size(sizes)]);
  auto take = [&] {
    std::vector<std::pair<char*, std::size_t>> taken;
    for (std::size_t bytes : round) {
      char* at = static_cast<char*>(pool.Take(bytes));
      EXPECT_NE(at, nullptr);
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(at) % BlockPool::kGranule, 0u);
      std::memset(at, 0x5A, bytes);
      taken.emplace_back(at, bytes);
    }
    return taken;
  };
  auto first = take();
  const std::size_t mapped = pool.ChunkBytes();
  EXPECT_GE(mapped, 4 * BlockPool::kLargestPlace);  // more than one chunk
  auto sorted = first;
  std::sort(sorted.begin(), sorted.end());
  for (std::size_t i = 1; i < sorted.size(); ++i)
    EXPECT_LE(sorted[i - 1].first + sorted[i - 1].second, sorted[i].first);
  for (const auto& [at, bytes] : first) pool.GiveBack(at, bytes);
  EXPECT_EQ(pool.PlacesOut(), 0u);

  auto second = take();
  EXPECT_EQ(pool.ChunkBytes(), mapped);
  EXPECT_EQ(second, first);
  for (const auto& [at, bytes] : second) pool.GiveBack(at, bytes);
}

// A pool's chunks go back to the system unmarked: the sanitizer's marks outlive the mapping, and
// a later mapping at the same address (which the system readily hands out again) would take
// every write into it for a use of a place given back.
TEST(BlockPoolTest, ItsChunksGoBackUnpoisoned) {
#if defined(__SANITIZE_ADDRESS__)
  char* start = nullptr;
  std::size_t bytes = 0;
  {
    BlockPool pool;
    start = static_cast<char*>(pool.Take(100));  // the first place is its first chunk's start
    ASSERT_NE(start, nullptr);
    bytes = pool.ChunkBytes();
    pool.GiveBack(start, 100);
    ASSERT_NE(__asan_region_is_poisoned(start, bytes), nullptr);  // marked while the pool holds it
  }
  EXPECT_EQ(__asan_region_is_poisoned(start, bytes), nullptr);
#else
  GTEST_SKIP() << "the marks are the address sanitizer's";
#endif
}

class HostMemoryTest : public testing::HostTest {};

// A block grown past what its place holds moves (within the pool, or from it to the heap), and
// keeps its bytes; shrinking and growing within its room keeps it where it is.
TEST_F(HostMemoryTest, ABlockKeepsItsBytesWhereverItGrows) {
  StartHost();
  const std::pair<uint32_t, uint32_t> cases[] = {
      {100, 40}, {100, 200}, {1000, 300000}, {20000, 3u << 20}, {3u << 20, 5u << 20}};
  for (const auto& [from, to] : cases) {
    const int32_t live = Stats().liveBlocks;
    auto* block = static_cast<unsigned char*>(HostAlloc(from));
    ASSERT_NE(block, nullptr);
    for (uint32_t i = 0; i < from; ++i) block[i] = static_cast<unsigned char>(i * 7 + 1);
    void* moved = block;
    ASSERT_EQ(HostRealloc(&moved, to), 1) << from << " to " << to;
    const auto* bytes = static_cast<const unsigned char*>(moved);
    const uint32_t kept = std::min(from, to);
    uint32_t wrong = 0;
    for (uint32_t i = 0; i < kept; ++i) wrong += bytes[i] != static_cast<unsigned char>(i * 7 + 1);
    EXPECT_EQ(wrong, 0u) << from << " to " << to;
    std::memset(moved, 0, to);
    EXPECT_EQ(Stats().liveBlocks, live + 1);
    HostFree(moved);
    EXPECT_EQ(Stats().liveBlocks, live);
  }
}

}  // namespace
}  // namespace zolt

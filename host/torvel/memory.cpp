// Host memory: HostAlloc, HostRealloc and HostFree, with allocation fault injection.
//
// Every block carries a small header with its size and reserved capacity. HostRealloc reserves
// geometrically, so a caller that grows a block by a fixed step still costs amortised linear
// time. Every allocation call (HostAlloc and HostRealloc alike) is counted; the fault setting
// makes the n-th call fail once, or every call from the n-th on. Blocks of up to a megabyte
// stand in the block pool's chunks (block_pool.h), larger ones on the C heap.
#include <cstdlib>
#include <cstring>

#include "host/torvel/block_pool.h"
#include "host/torvel/services.h"
#include "host/torvel/state.h"

using namespace zolt;

namespace {

constexpr uint32_t kMagic = 0x5A4F4C54;  // "ZOLT"

struct BlockHeader {
  uint32_t magic;
  uint32_t size;
  uint32_t capacity;
  uint32_t pooled;  // 1 for a block in the pool's chunks; also keeps the payload 16-byte aligned
};
static_assert(sizeof(BlockHeader) == 16, "");

// Blocks at least this large come from the system's mmap on 32-bit glibc, whose threshold cannot
// be raised past 512 KiB; the last one given back is kept for the next request that fits, so a
// caller that takes and gives back one large block per document does not map and unmap memory
// each time.
constexpr uint32_t kReusedBlockSize = 256 * 1024;

struct MemoryState {
  int32_t failAt = 0;
  bool persist = false;
  int32_t calls = 0;
  int32_t failures = 0;
  uint32_t smallestFailed = 0;  // bytes asked for by the smallest failed call
  int32_t live = 0;
  BlockHeader* spare = nullptr;  // the last large block given back, not counted as live
} g_memory;

// Kept for the life of the process, as a heap is: a later call takes its blocks again.
torvel::BlockPool g_pool;

// Counts one allocation call of size bytes and says whether the fault setting fails it.
bool NextCallFails(uint32_t size) {
  ++g_memory.calls;
  if (g_memory.failAt <= 0) return false;
  bool fails = g_memory.persist ? g_memory.calls >= g_memory.failAt : g_memory.calls == g_memory.failAt;
  if (fails) {
    if (g_memory.failures == 0 || size < g_memory.smallestFailed) g_memory.smallestFailed = size;
    ++g_memory.failures;
  }
  return fails;
}

BlockHeader* HeaderOf(void* block) {
  auto* h = reinterpret_cast<BlockHeader*>(static_cast<char*>(block) - sizeof(BlockHeader));
  if (h->magic != kMagic) torvel::ServiceFault(zolt::kOrdinal_HostFree,
      "a block the host did not hand out");
  return h;
}

void* Payload(BlockHeader* h) { return reinterpret_cast<char*>(h) + sizeof(BlockHeader); }

// A block of `size` bytes the caller may use, at least `capacity` of them reserved (not counted).
BlockHeader* NewBlock(uint32_t size, uint32_t capacity) {
  const std::size_t bytes = sizeof(BlockHeader) + std::size_t(capacity);
  if (bytes <= torvel::BlockPool::kLargestPlace) {
    // Where the system has no room for another chunk, the heap may still have some.
    if (auto* h = static_cast<BlockHeader*>(g_pool.Take(bytes))) {
      const std::size_t room = torvel::BlockPool::PlaceFor(bytes) - sizeof(BlockHeader);
      *h = BlockHeader{kMagic, size, uint32_t(room), 1};
      return h;
    }
  }
  auto* h = static_cast<BlockHeader*>(std::malloc(bytes));
  if (!h) return nullptr;
  *h = BlockHeader{kMagic, size, capacity, 0};
  return h;
}

void DropBlock(BlockHeader* h) {
  if (h->pooled) {
    g_pool.GiveBack(h, sizeof(BlockHeader) + std::size_t(h->capacity));
  } else if (h->capacity >= kReusedBlockSize) {
    std::free(g_memory.spare);
    g_memory.spare = h;
  } else {
    std::free(h);
  }
}

}  // namespace

extern "C" void* ZOLT_CDECL Torvel_HostAlloc(uint32_t size) {
  if (NextCallFails(size)) return nullptr;
  if (g_memory.spare && g_memory.spare->capacity >= size && size >= kReusedBlockSize / 2) {
    BlockHeader* h = g_memory.spare;
    g_memory.spare = nullptr;
    *h = BlockHeader{kMagic, size, h->capacity, 0};
    ++g_memory.live;
    return Payload(h);
  }
  BlockHeader* h = NewBlock(size, size);
  if (!h) return nullptr;
  ++g_memory.live;
  return Payload(h);
}

extern "C" int32_t ZOLT_CDECL Torvel_HostRealloc(void** block, uint32_t size) {
  if (NextCallFails(size)) return 0;
  if (*block == nullptr) {
    BlockHeader* h = NewBlock(size, size);
    if (!h) return 0;
    ++g_memory.live;
    *block = Payload(h);
    return 1;
  }
  BlockHeader* h = HeaderOf(*block);
  if (size <= h->capacity) {
    h->size = size;
    return 1;
  }
  uint64_t grown = uint64_t(h->capacity) + h->capacity / 2;
  uint32_t capacity = grown > size && grown < 0x7FFFFFFF ? uint32_t(grown) : size;
  if (!h->pooled) {
    auto* moved = static_cast<BlockHeader*>(std::realloc(h, sizeof(BlockHeader) + capacity));
    if (!moved) return 0;
    moved->size = size;
    moved->capacity = capacity;
    *block = Payload(moved);
    return 1;
  }
  // A pooled block moves to a new place (the pool's or the heap's); the old one is given back.
  BlockHeader* moved = NewBlock(size, capacity);
  if (!moved) return 0;
  std::memcpy(Payload(moved), Payload(h), h->size);
  h->magic = 0;
  DropBlock(h);
  *block = Payload(moved);
  return 1;
}

extern "C" void ZOLT_CDECL Torvel_HostFree(void* block) {
  if (!block) return;
  BlockHeader* h = HeaderOf(block);
  h->magic = 0;
  --g_memory.live;
  DropBlock(h);
}

namespace torvel {

void ConfigureMemory(const TorvelSetup& setup) {
  // Blocks still live from an earlier configuration stay counted: a leak must stay visible.
  int32_t live = g_memory.live;
  BlockHeader* spare = g_memory.spare;
  g_memory = MemoryState{};
  g_memory.live = live;
  g_memory.spare = spare;
  g_memory.failAt = setup.failAllocAt;
  g_memory.persist = setup.failAllocPersist != 0;
}

void MemoryStats(TorvelStats* stats) {
  stats->allocCalls = g_memory.calls;
  stats->allocFailures = g_memory.failures;
  stats->smallestFailedAlloc = g_memory.smallestFailed;
  stats->liveBlocks = g_memory.live;
}

}  // namespace torvel

#include "host/torvel/block_pool.h"

#include <cstring>

#include "host/platform/host_os.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// A place that is not out is poisoned, so that the sanitizer still sees a use after it was
// given back as the C heap's blocks would show it.
#define TORVEL_POISON(at, bytes) ASAN_POISON_MEMORY_REGION(at, bytes)
#define TORVEL_UNPOISON(at, bytes) ASAN_UNPOISON_MEMORY_REGION(at, bytes)
#else
#define TORVEL_POISON(at, bytes) ((void)(at), (void)(bytes))
#define TORVEL_UNPOISON(at, bytes) ((void)(at), (void)(bytes))
#endif

namespace torvel {

namespace {

// Where a given-back place keeps the address of the next: past what its user keeps at its start
// (the host's block header), which a later free of the same block checks.
constexpr std::size_t kLinkAt = BlockPool::kGranule / 2;

constexpr std::size_t kLargestChunk = std::size_t(16) << 20;
static_assert(BlockPool::kLargestPlace <= os::kLargePage, "a place fits the smallest chunk");

// A new chunk is half the size of those held so far, so that a large export maps a few dozen
// chunks rather than hundreds, and a small one a single large page.
std::size_t NextChunkBytes(std::size_t held) {
  std::size_t bytes = (held / 2 + os::kLargePage - 1) / os::kLargePage * os::kLargePage;
  if (bytes < os::kLargePage) bytes = os::kLargePage;
  return bytes < kLargestChunk ? bytes : kLargestChunk;
}

}  // namespace

BlockPool::~BlockPool() {
  for (const Chunk& c : chunks_) {
    // The sanitizer keeps its marks on an address after the memory is unmapped: the next mapping
    // the system places there (another pool's chunk, a table's slots) would be born poisoned.
    TORVEL_UNPOISON(c.start, c.bytes);
    os::UnmapLargeBlock(c.start, c.bytes);
  }
}

char* BlockPool::Carve(std::size_t place) {
  while (carving_ < chunks_.size() && chunks_[carving_].bytes - carved_ < place) {
    ++carving_;
    carved_ = 0;
  }
  if (carving_ == chunks_.size()) {
    const std::size_t bytes = NextChunkBytes(chunkBytes_);
    void* start = os::MapLargeBlock(bytes);
    if (!start) return nullptr;
    os::AdviseLargePages(start, bytes);
    TORVEL_POISON(start, bytes);
    chunks_.push_back(Chunk{static_cast<char*>(start), bytes});
    chunkBytes_ += bytes;
    carved_ = 0;
  }
  char* at = chunks_[carving_].start + carved_;
  carved_ += place;
  return at;
}

BlockPool::Given& BlockPool::GivenOfSize(std::size_t place) {
  if (given_.empty()) given_.assign(kLargestPlace / kGranule + 1, Given{0, nullptr});
  Given& given = given_[place / kGranule];
  if (given.round != round_) given = Given{round_, nullptr};
  return given;
}

void* BlockPool::Take(std::size_t bytes) {
  const std::size_t place = PlaceFor(bytes);
  char* at = nullptr;
  Given& given = GivenOfSize(place);
  if (given.first) {
    at = static_cast<char*>(given.first);
    TORVEL_UNPOISON(at, place);
    std::memcpy(&given.first, at + kLinkAt, sizeof(void*));
  } else {
    at = Carve(place);
    if (!at) return nullptr;
    TORVEL_UNPOISON(at, place);
  }
  ++placesOut_;
  return at;
}

void BlockPool::GiveBack(void* place, std::size_t bytes) {
  const std::size_t size = PlaceFor(bytes);
  --placesOut_;
  if (placesOut_ == 0) {
    // Nothing is out: every chunk is carved again from its start.
    TORVEL_POISON(place, size);
    ++round_;
    carving_ = 0;
    carved_ = 0;
    return;
  }
  Given& given = GivenOfSize(size);
  std::memcpy(static_cast<char*>(place) + kLinkAt, &given.first, sizeof(void*));
  given.first = place;
  TORVEL_POISON(place, size);
}

}  // namespace torvel

// The places of the host's memory blocks of up to half a large page: a plug-in takes tens of
// thousands of them in one call (its rows' segments of 50 rows, its key indexes) and gives them
// all back at its end. They are carved one after another from chunks the pool maps in large
// pages and keeps: a place given back is taken again by the next request of its size, and once
// no place is out, the chunks are carved again from their start. So a plug-in's rows stand on
// large pages (its lookups among them need far fewer address translations), and a second call
// of the export finds its memory mapped and its pages present instead of faulting them in anew.
#pragma once

#include <cstddef>
#include <vector>

namespace torvel {

class BlockPool {
 public:
  // Places are whole granules, each starting on one (a cache line).
  static constexpr std::size_t kGranule = 64;
  // The largest place the pool gives; a larger block is the C heap's.
  static constexpr std::size_t kLargestPlace = std::size_t(1) << 20;

  BlockPool() = default;
  BlockPool(const BlockPool&) = delete;
  BlockPool& operator=(const BlockPool&) = delete;
  ~BlockPool();

  // The bytes a place for `bytes` takes.
  static constexpr std::size_t PlaceFor(std::size_t bytes) {
    return (bytes + kGranule - 1) / kGranule * kGranule;
  }
  // A place of PlaceFor(bytes) (bytes at most kLargestPlace, at least 1); null when the system
  // has no memory left.
  void* Take(std::size_t bytes);
  // Gives back a place Take gave for the same number of bytes.
  void GiveBack(void* place, std::size_t bytes);

  // Places out now, and the bytes of the chunks the pool holds.
  std::size_t PlacesOut() const { return placesOut_; }
  std::size_t ChunkBytes() const { return chunkBytes_; }

 private:
  struct Chunk {
    char* start;
    std::size_t bytes;
  };
  char* Carve(std::size_t place);

  std::vector<Chunk> chunks_;
  std::size_t carving_ = 0;  // the chunk places are carved from
  std::size_t carved_ = 0;   // its bytes carved so far
  std::size_t chunkBytes_ = 0;
  std::size_t placesOut_ = 0;
  // The places given back, by their size in granules: each holds the address of the next one.
  // A list is of the round it was started in; once no place is out, a new round begins and the
  // lists of the ones before are empty.
  struct Given {
    std::size_t round;
    void* first;
  };
  Given& GivenOfSize(std::size_t place);
  std::vector<Given> given_;
  std::size_t round_ = 1;
};

}  // namespace torvel

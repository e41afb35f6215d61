// The row collections of a run: segmented growth, the key index that keeps the stock, product
// and customer rows distinct as they are collected, and giving it all back.
#include "collect/collections.h"

#include <cstring>
#include <initializer_list>

#include "contract/host_calls.h"

namespace zolt {

namespace {

constexpr int32_t kFirstSlotCount = 1024;

// Room for one more key: the table doubles (a new block, every key placed again) before it is
// more than half full. False when the host has no memory; the index is then unchanged.
bool MakeRoom(KeyIndex& index) {
  if (index.SlotCount != 0 && (index.Used + 1) * 2 <= index.SlotCount) return true;
  const int32_t slotCount = index.SlotCount ? index.SlotCount * 2 : kFirstSlotCount;
  if (slotCount <= 0) return false;
  void* block = HostAlloc(static_cast<uint32_t>(slotCount) * sizeof(KeySlot));
  if (!block) return false;
  std::memset(block, 0, static_cast<std::size_t>(slotCount) * sizeof(KeySlot));
  KeyIndex grown{block, slotCount, index.Used};
  const auto* old = static_cast<const KeySlot*>(index.Slots);
  for (int32_t s = 0; s < index.SlotCount; ++s)
    if (old[s].Position != 0) *Find(grown, old[s].Key) = old[s];
  if (index.Slots) HostFree(index.Slots);
  index = grown;
  return true;
}

}  // namespace

void ReleaseKeyIndex(KeyIndex& index) {
  if (index.Slots) HostFree(index.Slots);
  index = KeyIndex{nullptr, 0, 0};
}

void ReleaseRows(const RunRows& rows) {
  for (RecArray* r : {&rows.InvoiceHeaders, &rows.InvoiceLines, &rows.Customers, &rows.Stock,
                      &rows.Products}) {
    if (r->Rows) {
      auto* const* segments = static_cast<void* const*>(r->Rows);
      for (int32_t s = 0; s < r->Capacity / kRowsPerGrowth; ++s) HostFree(segments[s]);
      HostFree(r->Rows);
    }
    *r = RecArray{nullptr, 0, 0};
  }
  ReleaseKeyIndex(rows.ProductIndex);
  ReleaseKeyIndex(rows.CustomerIndex);
}

namespace {

// Gives a collection one more block of blockBytes (room for kRowsPerGrowth more rows): the block
// first, then room for it in the block table, so that a failure of either leaves the collection
// as it was. Null when the host has no memory, which sets rowsDropped.
char* AddBlock(RecArray& rows, std::size_t blockBytes, uint8_t& rowsDropped) {
  void* block = HostAlloc(static_cast<uint32_t>(blockBytes));
  const int32_t blocks = rows.Capacity / kRowsPerGrowth;
  if (block && blocks % kSegmentsPerTableGrowth == 0) {
    const uint32_t entries = static_cast<uint32_t>(blocks + kSegmentsPerTableGrowth);
    if (HostRealloc(&rows.Rows, entries * sizeof(void*)) == 0) {
      HostFree(block);
      block = nullptr;
    }
  }
  if (!block) {
    rowsDropped = 1;
    return nullptr;
  }
  static_cast<void**>(rows.Rows)[blocks] = block;
  rows.Capacity += kRowsPerGrowth;
  return static_cast<char*>(block);
}

// A new row at the end of a collection of fixed-width rows, not cleared.
void* AppendRow(RecArray& rows, std::size_t width, uint8_t& rowsDropped, std::size_t sideWidth) {
  // Side areas begin on a cache line: room to move them there from wherever the block begins.
  const std::size_t sideRoom = sideWidth != 0 ? kRowsPerGrowth * sideWidth + kSideAlignment - 1 : 0;
  if (rows.Count >= rows.Capacity && !AddBlock(rows, kRowsPerGrowth * width + sideRoom, rowsDropped))
    return nullptr;
  return RowAt(rows, rows.Count, width);
}

}  // namespace

void* AppendZeroRow(RecArray& rows, std::size_t width, uint8_t& rowsDropped,
                    std::size_t sideWidth) {
  void* row = AppendRow(rows, width, rowsDropped, sideWidth);
  if (row) std::memset(row, 0, width);
  return row;
}

KeptLineHead* AppendKeptLineInNewBlock(RecArray& lines, std::size_t longestRecord,
                                       uint8_t& rowsDropped) {
  const std::size_t room = kRowsPerGrowth * (longestRecord + kKeptKeySize);
  char* block = AddBlock(lines, kKeptBlockHead + room, rowsDropped);
  if (!block) return nullptr;
  const KeptBlockHead empty{0, static_cast<uint32_t>(room), static_cast<uint32_t>(room)};
  std::memcpy(block, &empty, sizeof empty);
  return reinterpret_cast<KeptLineHead*>(block + kKeptBlockHead);
}

namespace {

// Enters a key new to the index, whose row is about to be appended at position.
void EnterKey(KeyIndex& index, uint32_t key, int32_t position) {
  *Find(index, key) = KeySlot{key, position + 1};
  ++index.Used;
}

// The row at a known position of a collection: the one standing there (*added false), or, when
// the position is the collection's next row, a new one appended as by AppendZeroRow.
char* RowAtPosition(RecArray& rows, std::size_t width, int32_t position, bool* added,
                    uint8_t& rowsDropped, std::size_t sideWidth = 0) {
  *added = position >= rows.Count;
  if (!*added) return RowAt(rows, position, width);
  return static_cast<char*>(AppendZeroRow(rows, width, rowsDropped, sideWidth));
}

}  // namespace

void* DistinctZeroRow(RecArray& rows, std::size_t width, KeyIndex& index, uint32_t key,
                      bool* added, uint8_t& rowsDropped) {
  *added = false;
  const int32_t position = PositionOf(index, key);
  // A key new to the index, or one whose row the partner collection has just appended: the row
  // comes next here.
  if (position < 0 && !MakeRoom(index)) {
    rowsDropped = 1;
    return nullptr;
  }
  char* row = RowAtPosition(rows, width, position < 0 ? rows.Count : position, added, rowsDropped);
  if (!row) {
    *added = false;
    return nullptr;
  }
  if (!*added) std::memset(row, 0, width);
  if (position < 0) EnterKey(index, key, rows.Count);
  return row;
}

DistinctRowPair DistinctRows(RecArray& first, std::size_t firstWidth, RecArray& second,
                             std::size_t secondWidth, KeyIndex& index, uint32_t key,
                             uint8_t& rowsDropped, std::size_t secondSideWidth,
                             int32_t knownPosition) {
  DistinctRowPair pair{nullptr, nullptr, nullptr, false, false};
  int32_t position = knownPosition >= 0 ? knownPosition : PositionOf(index, key);
  const bool newKey = position < 0;
  if (newKey) {
    if (!MakeRoom(index)) {
      rowsDropped = 1;
      return pair;
    }
    position = first.Count;
  }
  pair.first = RowAtPosition(first, firstWidth, position, &pair.firstAdded, rowsDropped);
  if (!pair.first) return DistinctRowPair{nullptr, nullptr, nullptr, false, false};
  if (newKey) EnterKey(index, key, position);
  pair.second = RowAtPosition(second, secondWidth, position, &pair.secondAdded, rowsDropped,
                              secondSideWidth);
  if (!pair.second)
    pair.secondAdded = false;
  else if (secondSideWidth != 0)
    pair.secondSide = SideAt(second, position, secondWidth, secondSideWidth);
  return pair;
}

}  // namespace zolt

// The row collections a run fills: segmented arrays of fixed-width rows in host memory, the key
// index that keeps the stock, product and customer rows distinct as they are collected, and the
// view of one run's collections that the steps of collect/ and files/ are handed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/processor.h"

namespace zolt {

// A growable array of fixed-width rows in host memory. The rows lie in segments of
// kRowsPerGrowth rows each, so that no host block grows with the size of the export (a 32-bit
// host has no room for one block of hundreds of megabytes beside its own data): Rows points to
// the segment table, one pointer per segment; Capacity counts the rows the segments hold. The
// collection grows by one segment, kRowsPerGrowth rows, at a time. RowAt gives a row.
struct RecArray {
  void* Rows;        // the segment table; null exactly when Capacity is 0
  int32_t Count;
  int32_t Capacity;
};
static_assert(sizeof(RecArray) == 12, "");

constexpr int32_t kRowsPerGrowth = 50;
// The segment table grows by this many entries at a time.
constexpr int32_t kSegmentsPerTableGrowth = 64;

inline char* RowAt(const RecArray& rows, int32_t i, std::size_t width) {
  char* segment = static_cast<char* const*>(rows.Rows)[i / kRowsPerGrowth];
  return segment + std::size_t(i % kRowsPerGrowth) * width;
}
// A collection may keep a side area of sideWidth bytes per row for its builder's own use, in its
// segments behind their rows (the rows keep their width and positions): the one of row i. The
// side areas of a segment begin on a cache line (kSideAlignment), so that a side area whose width
// is a multiple of it starts one and a reader of its first bytes fetches one line, not two. The
// sort moves rows, not side areas, so a side area means something only while the rows are being
// collected. Every append to such a collection passes the same sideWidth.
inline constexpr std::size_t kSideAlignment = 64;
inline char* SideAt(const RecArray& rows, int32_t i, std::size_t width, std::size_t sideWidth) {
  char* segment = static_cast<char* const*>(rows.Rows)[i / kRowsPerGrowth];
  char* behindRows = segment + kRowsPerGrowth * width;
  const std::size_t toLine =
      (0u - reinterpret_cast<std::uintptr_t>(behindRows)) & (kSideAlignment - 1);
  return behindRows + toLine + std::size_t(i % kRowsPerGrowth) * sideWidth;
}
template <typename Row>
Row& RowAt(const RecArray& rows, int32_t i) {
  return *reinterpret_cast<Row*>(RowAt(rows, i, sizeof(Row)));
}

// The invoice line and header collections keep each row as the finished line its file gets
// (nothing sorts or merges them once they are built), one record after the other in host blocks:
// a KeptLineHead, the line's text and its terminator. A block has room for kRowsPerGrowth of the
// collection's longest possible records and a new one comes only when the next such record may
// not fit, so a short line costs its own bytes, not a fixed width; Capacity counts kRowsPerGrowth
// for each block, so the blocks are given back as every collection's segments are. Each block
// also keeps its lines' keys (KeptLineKey), four bytes a line, packed at its back from the end
// down, so that a pass that wants only the keys (the products' pass) reads sixteen lines' keys in
// one cache line instead of a line of memory for each line's head.
#pragma pack(push, 1)
struct KeptLineHead {
  int16_t Product;    // an invoice line's product and warehouse numbers (0 for a header)
  int16_t Warehouse;
  // 0, or for an invoice line whose value was left out (its text has no room in the field), 1 +
  // the length of the document number's text in the line.
  uint8_t EmptyValueDocument;
  uint8_t Length;     // of the text, without its terminator
};
#pragma pack(pop)
static_assert(sizeof(KeptLineHead) == 6, "");

// The bytes of a kept record whose text has at most longestText characters.
constexpr std::size_t KeptRecordSize(std::size_t longestText) {
  return sizeof(KeptLineHead) + longestText + 1;
}

inline char* KeptLineText(KeptLineHead* head) { return reinterpret_cast<char*>(head + 1); }
inline const char* KeptLineText(const KeptLineHead* head) {
  return reinterpret_cast<const char*>(head + 1);
}

// A kept line's key: its product number in the high half, its warehouse number in the low one.
inline uint32_t KeptLineKey(const KeptLineHead& line) {
  return static_cast<uint32_t>(static_cast<uint16_t>(line.Product)) << 16 |
         static_cast<uint16_t>(line.Warehouse);
}

// The front of a block of kept lines. Behind it lie Room bytes: the records from the front, the
// lines' keys from the back (the first line's key in the last four bytes, the latest at KeysAt).
struct KeptBlockHead {
  uint32_t Used;    // bytes of the records
  uint32_t KeysAt;  // where the keys begin, from behind the head: Room less four bytes a line
  uint32_t Room;    // kRowsPerGrowth records of the longest and their keys
};
static_assert(sizeof(KeptBlockHead) == 12, "");
inline constexpr std::size_t kKeptBlockHead = sizeof(KeptBlockHead);
inline constexpr std::size_t kKeptKeySize = sizeof(uint32_t);

inline uint32_t KeptBlockWord(const char* block, std::size_t field) {
  uint32_t word;
  std::memcpy(&word, block + field, sizeof word);
  return word;
}
inline void SetKeptBlockWord(char* block, std::size_t field, uint32_t word) {
  std::memcpy(block + field, &word, sizeof word);
}

// Room for the next record of a collection of kept lines whose records take at most
// longestRecord bytes: a new block when the last has no room for one and its key (the block
// first, then the block table, as a collection of rows takes a segment). Null when the host has
// no memory, which sets rowsDropped. The caller fills the head and the terminated text and then
// counts the line with CountKeptLine; a record not counted leaves nothing.
KeptLineHead* AppendKeptLineInNewBlock(RecArray& lines, std::size_t longestRecord,
                                       uint8_t& rowsDropped);
inline KeptLineHead* AppendKeptLine(RecArray& lines, std::size_t longestRecord,
                                    uint8_t& rowsDropped) {
  const int32_t blocks = lines.Capacity / kRowsPerGrowth;
  if (blocks > 0) {
    char* last = static_cast<char**>(lines.Rows)[blocks - 1];
    const uint32_t used = KeptBlockWord(last, offsetof(KeptBlockHead, Used));
    if (KeptBlockWord(last, offsetof(KeptBlockHead, KeysAt)) - used >= longestRecord + kKeptKeySize)
      return reinterpret_cast<KeptLineHead*>(last + kKeptBlockHead + used);
  }
  return AppendKeptLineInNewBlock(lines, longestRecord, rowsDropped);
}
// Counts the line last appended (its head filled): its record, and its key at the back.
inline void CountKeptLine(RecArray& lines, const KeptLineHead* line) {
  char* last = static_cast<char**>(lines.Rows)[lines.Capacity / kRowsPerGrowth - 1];
  const uint32_t keysAt = KeptBlockWord(last, offsetof(KeptBlockHead, KeysAt)) - kKeptKeySize;
  const uint32_t key = KeptLineKey(*line);
  std::memcpy(last + kKeptBlockHead + keysAt, &key, sizeof key);
  SetKeptBlockWord(last, offsetof(KeptBlockHead, KeysAt), keysAt);
  SetKeptBlockWord(last, offsetof(KeptBlockHead, Used),
                   KeptBlockWord(last, offsetof(KeptBlockHead, Used)) +
                       static_cast<uint32_t>(KeptRecordSize(line->Length)));
  ++lines.Count;
}

// The kept lines of a collection in their order (each Next() gives one, null after the last).
class KeptLines {
 public:
  explicit KeptLines(const RecArray& lines)
      : blocks_(static_cast<char* const*>(lines.Rows)),
        blockCount_(lines.Capacity / kRowsPerGrowth) {}
  const KeptLineHead* Next() {
    while (at_ == end_) {
      if (block_ == blockCount_) return nullptr;
      const char* block = blocks_[block_++];
      at_ = block + kKeptBlockHead;
      end_ = at_ + KeptBlockWord(block, offsetof(KeptBlockHead, Used));
    }
    const auto* head = reinterpret_cast<const KeptLineHead*>(at_);
    at_ += KeptRecordSize(head->Length);
    return head;
  }

 private:
  char* const* blocks_;
  int32_t blockCount_;
  int32_t block_ = 0;
  const char* at_ = nullptr;
  const char* end_ = nullptr;
};

// The keys of a collection's kept lines in their order (KeptLineKey of each), read from the
// blocks' backs; Next() gives one, and is called at most Count times.
class KeptLineKeys {
 public:
  explicit KeptLineKeys(const RecArray& lines) : blocks_(static_cast<char* const*>(lines.Rows)) {}
  uint32_t Next() {
    while (left_ == 0) {
      const char* block = *blocks_++;
      const uint32_t room = KeptBlockWord(block, offsetof(KeptBlockHead, Room));
      key_ = block + kKeptBlockHead + room;
      left_ = (room - KeptBlockWord(block, offsetof(KeptBlockHead, KeysAt))) / kKeptKeySize;
    }
    --left_;
    key_ -= kKeptKeySize;
    uint32_t key;
    std::memcpy(&key, key_, sizeof key);
    return key;
  }

 private:
  char* const* blocks_;
  const char* key_ = nullptr;
  uint32_t left_ = 0;
};

// Where each distinct key of a collection stands: an open-addressing table in one host block,
// kept at most half full. The stock and product collections share one (their rows of one
// product in one warehouse stand at the same position), the customers have their own.
struct KeyIndex {
  void* Slots;       // KeySlot[SlotCount], null while nothing was indexed
  int32_t SlotCount; // a power of two, or 0
  int32_t Used;
};
void ReleaseKeyIndex(KeyIndex& index);

struct KeySlot {
  uint32_t Key;
  int32_t Position;  // row position + 1; 0 marks a free slot
};
static_assert(sizeof(KeySlot) == 8, "");

// The key mixed so that its low bits, which pick the slot where its search begins, depend on
// both halves (the product and warehouse numbers sit in one half each). It does not depend on
// the index's size: a caller may keep it while the index grows.
inline uint32_t KeyHash(uint32_t key) {
  key ^= key >> 16;
  key *= 0x45D9F3Bu;
  key ^= key >> 16;
  return key;
}

// The slot that holds key, or the free slot where it would go (the index has slots).
inline KeySlot* Find(const KeyIndex& index, uint32_t key, uint32_t hash) {
  auto* slots = static_cast<KeySlot*>(index.Slots);
  const uint32_t mask = static_cast<uint32_t>(index.SlotCount - 1);
  for (uint32_t s = hash & mask;; s = (s + 1) & mask)
    if (slots[s].Position == 0 || slots[s].Key == key) return &slots[s];
}
inline KeySlot* Find(const KeyIndex& index, uint32_t key) { return Find(index, key, KeyHash(key)); }

// Where key's row stands in the collections that share the index, or -1 for a key new to it.
inline int32_t PositionOf(const KeyIndex& index, uint32_t key, uint32_t hash) {
  if (index.SlotCount == 0) return -1;
  const KeySlot* slot = Find(index, key, hash);
  return slot->Position != 0 ? slot->Position - 1 : -1;
}
inline int32_t PositionOf(const KeyIndex& index, uint32_t key) {
  return PositionOf(index, key, KeyHash(key));
}

// The index slot where the search for a key of this hash begins (null while nothing was
// indexed): a caller that will look several keys up soon reads their slots ahead (ReadAhead), so
// that their cache misses come together instead of one after the other.
inline const void* FirstSlotOf(const KeyIndex& index, uint32_t hash) {
  if (index.SlotCount == 0) return nullptr;
  return static_cast<const KeySlot*>(index.Slots) + (hash & static_cast<uint32_t>(index.SlotCount - 1));
}

// How a reader asks for memory it will need soon (ReadAhead): with the processor's prefetch
// instruction where it has one (platform::AskProcessor, asked once for a pass), else by
// reading a byte. A prefetch lets the core go on at once; a read is still a load that must
// complete before the core retires past it, so it holds the pipeline while the line comes, but
// the line still arrives before its bytes are needed.
enum class ReadAheadBy : uint8_t { kRead, kPrefetch };

template <ReadAheadBy kHow>
inline void ReadAhead(const void* p) {
  if constexpr (kHow == ReadAheadBy::kPrefetch)
    platform::PrefetchLine(p);
  else
    (void)*static_cast<const volatile unsigned char*>(p);
}

// Appends a zeroed row of the given width to a collection, growing it by kRowsPerGrowth rows
// when it is full; returns the row (not yet counted) or null when the host has no memory, which
// sets rowsDropped: the run's export is then incomplete. The caller counts the row (++Count) once
// it is filled. A collection with side areas passes their width (the new row's side area is not
// cleared).
void* AppendZeroRow(RecArray& rows, std::size_t width, uint8_t& rowsDropped,
                    std::size_t sideWidth = 0);

// The row of a collection kept distinct by a key: the row already standing for the key,
// cleared to zero, or else a new row appended as by AppendZeroRow (then *added is true and the
// caller counts it). Null when the host has no memory for the row or the index (rowsDropped is
// then set). Filling the row that stands replaces it: of rows with equal keys the last one built
// stays, as the sort would keep it. Two collections whose rows of one key stand at the same
// position (stock and products) share an index: the second takes the key's row at the position
// the first gave it, appending it when it is the next row.
void* DistinctZeroRow(RecArray& rows, std::size_t width, KeyIndex& index, uint32_t key,
                      bool* added, uint8_t& rowsDropped);

// The rows of a key in two collections that share an index (stock and products), found with one
// look into the index: for each, the row already standing for the key, as it is (not cleared),
// or else a new row of zero bytes appended as by AppendZeroRow (then its added flag is true and
// the caller counts it). The second collection's row is taken only once the first's is there:
// a null first row (no memory for it or the index) comes with a null second row; a null second
// row alone means the host had no memory for it. rowsDropped is set on every failure. The second
// collection may have side areas of secondSideWidth bytes per row. A caller that has looked the
// key up already (PositionOf) passes the position it found as knownPosition, and the index is not
// looked into again: a key keeps its position once it has one. -1 looks it up.
struct DistinctRowPair {
  void* first;
  void* second;
  void* secondSide;  // the second row's side area, with the second row and a side width
  bool firstAdded;
  bool secondAdded;
};
DistinctRowPair DistinctRows(RecArray& first, std::size_t firstWidth, RecArray& second,
                             std::size_t secondWidth, KeyIndex& index, uint32_t key,
                             uint8_t& rowsDropped, std::size_t secondSideWidth = 0,
                             int32_t knownPosition = -1);

// One run's collections as its steps see them: the five collections, the two key indexes and
// the flag that says rows were dropped (host memory ran out while rows were collected: a row was
// dropped, or family 103 lines could not be merged). The run owns them; the view only refers.
struct RunRows {
  RecArray& InvoiceHeaders;  // kept lines of FAKT_NAG.TXT
  RecArray& InvoiceLines;    // kept lines of FAKT_POZ.TXT (KeptLines gives their keys)
  RecArray& Customers;       // CustomerRow, ODBIORCY.TXT
  RecArray& Stock;           // StockRow, STANY.TXT
  RecArray& Products;        // ProductRow, PRODUKTY.TXT
  KeyIndex& ProductIndex;    // Stock and Products, by product and warehouse number
  KeyIndex& CustomerIndex;   // Customers, by customer number
  uint8_t& RowsDropped;
};

// Gives every row block and both indexes back to the host; the collections are then empty.
void ReleaseRows(const RunRows& rows);

}  // namespace zolt

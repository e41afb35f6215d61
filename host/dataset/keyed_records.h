// Records a plug-in looks up by key in no particular order (customers by number, products by
// product and warehouse), one lookup for every invoice line: at 1M lines these lookups are most
// of the export's memory waits. Each record is kept in a slot of its own, a 128-byte pair of
// cache lines in one open-addressing table: its key, its texts' lengths and its values, then
// its texts one after another. A one-byte tag per slot (a table of its own, small enough to
// stay in the caches) says which slot to read, so that a lookup waits for the record's first
// line only, and for its second (fetched beside the first) only where its texts run on. Texts
// that do not fit the slot (a few long ones) are kept apart and the slot points to them.
//
// A fetch lays the record out whole into the table's buffer: every byte cleared, then the
// texts and values put in (record_writes.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "host/dataset/chunked.h"
#include "host/dataset/record_writes.h"
#include "host/platform/host_os.h"

namespace torvel {

// A field of a record: where it stands and how many bytes it may take. A text's bytes are kept
// up to its last non-zero byte (at most 255), a value's all of them.
struct KeptField {
  std::size_t offset;
  std::size_t size;
};

// The memory of a table's slots: `bytes` from the heap, on a 128-byte boundary, or mapped from
// the system with its first `onLargePages` bytes (rounded up to whole large pages) on large pages.
class SlotMemory {
 public:
  static constexpr std::size_t kAlignment = 128;

  SlotMemory() = default;
  SlotMemory(std::size_t bytes, std::size_t onLargePages) {
    if (onLargePages > 0) {
      bytes_ = (bytes + os::kLargePage - 1) / os::kLargePage * os::kLargePage;
      mapped_ = static_cast<unsigned char*>(os::MapLargeBlock(bytes_));
      if (!mapped_) throw std::bad_alloc();
      os::AdviseLargePages(mapped_, (onLargePages + os::kLargePage - 1) / os::kLargePage * os::kLargePage);
      start_ = mapped_;
    } else {
      bytes_ = bytes + kAlignment;
      heap_.reset(new unsigned char[bytes_]);
      const auto address = reinterpret_cast<std::uintptr_t>(heap_.get());
      start_ = heap_.get() + (kAlignment - address % kAlignment) % kAlignment;
    }
  }
  SlotMemory(SlotMemory&& other) noexcept { swap(other); }
  SlotMemory& operator=(SlotMemory&& other) noexcept {
    SlotMemory gone;
    gone.swap(other);
    swap(gone);
    return *this;
  }
  ~SlotMemory() { os::UnmapLargeBlock(mapped_, bytes_); }
  void swap(SlotMemory& other) noexcept {
    std::swap(heap_, other.heap_);
    std::swap(mapped_, other.mapped_);
    std::swap(start_, other.start_);
    std::swap(bytes_, other.bytes_);
  }
  unsigned char* Start() const { return start_; }
  std::size_t Bytes() const { return bytes_; }

 private:
  std::unique_ptr<unsigned char[]> heap_;
  unsigned char* mapped_ = nullptr;
  unsigned char* start_ = nullptr;
  std::size_t bytes_ = 0;
};
inline void swap(SlotMemory& a, SlotMemory& b) noexcept { a.swap(b); }

// Layout: a struct with `static constexpr KeptField kTexts[]`, in the order of their offsets,
// and `kValues[]`; Layout::kValueCount says how many values (none: kValues holds one of size 0).
template <typename Key, typename Record, typename Layout>
class KeyedRecords {
  static constexpr std::size_t kTexts = std::size(Layout::kTexts);
  static constexpr std::size_t kValues = Layout::kValueCount;
  static constexpr std::size_t ValueBytes() {
    std::size_t bytes = 0;
    for (std::size_t v = 0; v < kValues; ++v) bytes += Layout::kValues[v].size;
    return bytes;
  }
  static constexpr bool TextsFitTheirSteps() {
    for (std::size_t t = 0; t < kTexts; ++t) {
      if (Layout::kTexts[t].size > 255 + 1) return false;
      if (t > 0 && Layout::kTexts[t].offset < Layout::kTexts[t - 1].offset) return false;
      // The last step of a text stays inside the record.
      if (Layout::kTexts[t].offset + Layout::kTexts[t].size + kTextStepOverrun > sizeof(Record))
        return false;
    }
    return true;
  }
  static_assert(TextsFitTheirSteps(), "texts in order, each of at most 255 kept bytes");

  // A slot: the key (8 bytes), the texts' lengths, whether the texts are kept apart, the
  // values; from kTextsAt on the texts, or the address of the texts kept apart.
  static constexpr std::size_t kSlot = 128;
  static constexpr std::size_t kLengthsAt = 8;
  static constexpr std::size_t kApartAt = kLengthsAt + kTexts;
  static constexpr std::size_t kValuesAt = kApartAt + 1;
  static constexpr std::size_t kTextsAt = (kValuesAt + ValueBytes() + 15) / 16 * 16;
  static constexpr std::size_t kTextRoom = kSlot - kTextsAt;
  static_assert(sizeof(Key) <= 8 && kTextsAt + sizeof(const unsigned char*) <= kSlot, "");
  static_assert(SlotMemory::kAlignment % kSlot == 0, "slots stay within their cache line pairs");

 public:
  using RecordType = Record;
  // A kept record, as Find gives it: the address of its slot.
  using Kept = const unsigned char*;

  void Clear() {
    tags_.clear();
    tags_.shrink_to_fit();
    memory_ = SlotMemory();
    slots_ = nullptr;
    slotCount_ = 0;
    size_ = 0;
    apart_.Clear();
  }
  // Keeps a record whose bytes are zero but its fields' (a text's beyond its last non-zero
  // byte too); false, and nothing kept, when a record of this key is there already.
  bool Add(Key key, const Record& record) {
    if (Find(key)) return false;
    if ((size_ + 1) * 4 > slotCount_ * 3) Grow();
    const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
    uint8_t lengths[kTexts];
    std::size_t total = 0;
    for (std::size_t t = 0; t < kTexts; ++t) {
      std::size_t n = Layout::kTexts[t].size < 255 ? Layout::kTexts[t].size : 255;
      while (n > 0 && bytes[Layout::kTexts[t].offset + n - 1] == 0) --n;
      lengths[t] = uint8_t(n);
      total += n;
    }
    const std::size_t i = EmptySlotFor(key);
    tags_[i] = TagOf(Hash(key));
    unsigned char* slot = Slot(i);
    const uint64_t whole = uint64_t(key);
    std::memcpy(slot, &whole, sizeof whole);
    std::memcpy(slot + kLengthsAt, lengths, kTexts);
    unsigned char* value = slot + kValuesAt;
    for (std::size_t v = 0; v < kValues; ++v) {
      std::memcpy(value, bytes + Layout::kValues[v].offset, Layout::kValues[v].size);
      value += Layout::kValues[v].size;
    }
    unsigned char* to = slot + kTextsAt;
    if (total > kTextRoom) {
      slot[kApartAt] = 1;
      char* apart = apart_.Take(total);
      std::memcpy(slot + kTextsAt, &apart, sizeof apart);
      to = reinterpret_cast<unsigned char*>(apart);
    }
    for (std::size_t t = 0; t < kTexts; ++t) {
      std::memcpy(to, bytes + Layout::kTexts[t].offset, lengths[t]);
      to += lengths[t];
    }
    ++size_;
    return true;
  }
  // The record of key, or null.
  Kept Find(Key key) const {
    if (slotCount_ == 0) return nullptr;
    const uint64_t hash = Hash(key);
    const uint8_t tag = TagOf(hash);
    const std::size_t mask = slotCount_ - 1;
    for (std::size_t i = hash & mask; tags_[i] != kEmpty; i = (i + 1) & mask)
      if (tags_[i] == tag && KeyOf(Slot(i)) == key) return Slot(i);
    return nullptr;
  }
  // Lays a kept record out whole into `to`, whatever `to` held.
  TORVEL_SSE2 void LayOut(Kept kept, Record* to) const {
    ClearRecord<sizeof(Record)>(to);
    char* record = reinterpret_cast<char*>(to);
    const unsigned char* text = kept + kTextsAt;
    if (kept[kApartAt]) std::memcpy(&text, kept + kTextsAt, sizeof text);
#pragma GCC unroll 8
    for (std::size_t t = 0; t < kTexts; ++t) {
      const std::size_t n = kept[kLengthsAt + t];
      CopyTextInSteps(record + Layout::kTexts[t].offset, text, n);
      text += n;
    }
    const unsigned char* value = kept + kValuesAt;
#pragma GCC unroll 8
    for (std::size_t v = 0; v < kValues; ++v) {
      std::memcpy(record + Layout::kValues[v].offset, value, Layout::kValues[v].size);
      value += Layout::kValues[v].size;
    }
  }
  // The record of key as a fetch lays it out, if there is one.
  std::optional<Record> RecordOf(Key key) const {
    Kept kept = Find(key);
    if (!kept) return std::nullopt;
    std::optional<Record> record(std::in_place);
    LayOut(kept, &*record);
    return record;
  }
  // Calls visit(key, kept) for every record, in no particular order.
  template <typename Visit>
  void ForEach(Visit visit) const {
    for (std::size_t i = 0; i < slotCount_; ++i)
      if (tags_[i] != kEmpty) visit(KeyOf(Slot(i)), Kept(Slot(i)));
  }
  std::size_t Size() const { return size_; }
  bool Empty() const { return size_ == 0; }
  // The bytes the slots, their tags and the texts kept apart take.
  std::size_t Bytes() const { return memory_.Bytes() + tags_.capacity() + apart_.Bytes(); }

 private:
  static constexpr uint8_t kEmpty = 0;
  static constexpr std::size_t kFirstSlots = 16;

  // Fibonacci hashing: the high bits of the product spread keys that differ only in low bits.
  // The slot comes from the hash's low bits, the tag from its top byte.
  static uint64_t Hash(Key key) {
    const uint64_t h = uint64_t(key) * 0x9E3779B97F4A7C15ull;
    return (h >> 32) | (h << 32);
  }
  static uint8_t TagOf(uint64_t hash) {
    const uint8_t tag = uint8_t(hash >> 56);
    return tag == kEmpty ? 1 : tag;
  }
  static Key KeyOf(Kept slot) {
    uint64_t whole;
    std::memcpy(&whole, slot, sizeof whole);
    return Key(whole);
  }
  unsigned char* Slot(std::size_t i) const { return slots_ + i * kSlot; }

  std::size_t EmptySlotFor(Key key) const {
    const std::size_t mask = slotCount_ - 1;
    std::size_t i = Hash(key) & mask;
    while (tags_[i] != kEmpty) i = (i + 1) & mask;
    return i;
  }

  // Twice the slots (the table is at most three quarters full), every record moved to its
  // slot in the larger table, followed by room for the text steps' reads past the last slot. A
  // table of half a large page or more (the customers and products of a benchmark's
  // data: 1 and 4 MiB) is mapped on large pages: with small ones, a lookup's address
  // translation missed its caches as often as the slot.
  void Grow() {
    const std::size_t count = slotCount_ ? slotCount_ * 2 : kFirstSlots;
    const std::size_t bytes = count * kSlot;
    SlotMemory memory(bytes + kTextStepOverrun + 1, bytes >= os::kLargePage / 2 ? bytes : 0);
    unsigned char* slots = memory.Start();
    std::memset(slots, 0, bytes + kTextStepOverrun + 1);
    std::vector<uint8_t> tags(count, kEmpty);
    std::swap(memory, memory_);
    std::swap(tags, tags_);
    unsigned char* old = slots_;
    slots_ = slots;
    const std::size_t oldCount = slotCount_;
    slotCount_ = count;
    for (std::size_t i = 0; i < oldCount; ++i) {
      if (tags[i] == kEmpty) continue;
      const unsigned char* from = old + i * kSlot;
      const std::size_t to = EmptySlotFor(KeyOf(from));
      tags_[to] = tags[i];
      std::memcpy(Slot(to), from, kSlot);
    }
  }

  std::vector<uint8_t> tags_;
  SlotMemory memory_;
  unsigned char* slots_ = nullptr;  // memory_.Start()
  std::size_t slotCount_ = 0;
  std::size_t size_ = 0;
  TextBlocks apart_;
};

}  // namespace torvel

// A keyed index of record positions in one flat array: open addressing with linear probing,
// kept at most three quarters full. A slot is 8 bytes, the key's low 32 bits as its tag and the
// position, so that eight slots share a cache line and a lookup reads one slot (rarely the next
// few) of an index a quarter the size of one that keeps whole keys beside 32-bit positions. The
// records keep their whole keys: where a tag matches, the caller's keyAt(position) gives the
// whole key to compare (keys whose low 32 bits agree are told apart there).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace torvel {

template <typename Key>
class FlatIndex {
 public:
  void Clear() {
    slots_.clear();
    slots_.shrink_to_fit();
    size_ = 0;
  }
  // False (and the index unchanged) when the key is there already. keyAt(position) gives the
  // whole key of every position inserted before.
  template <typename KeyAt>
  bool Insert(Key key, uint32_t position, KeyAt keyAt) {
    if ((size_ + 1) * 4 > slots_.size() * 3) Grow(keyAt);
    Slot& slot = SlotOf(key, keyAt);
    if (slot.position != kEmpty) return false;
    slot = Slot{TagOf(key), position};
    ++size_;
    return true;
  }
  // The position stored for key, or null.
  template <typename KeyAt>
  const uint32_t* Find(Key key, KeyAt keyAt) const {
    if (slots_.empty()) return nullptr;
    const Slot& slot = const_cast<FlatIndex*>(this)->SlotOf(key, keyAt);
    return slot.position == kEmpty ? nullptr : &slot.position;
  }
  std::size_t Size() const { return size_; }
  bool Empty() const { return size_ == 0; }
  // The bytes the index holds (its slots).
  std::size_t Bytes() const { return slots_.capacity() * sizeof(Slot); }
  // Calls visit(position) for every entry, in no particular order.
  template <typename Visit>
  void ForEach(Visit visit) const {
    for (const Slot& slot : slots_)
      if (slot.position != kEmpty) visit(slot.position);
  }

 private:
  static constexpr uint32_t kEmpty = 0xFFFFFFFFu;
  static constexpr std::size_t kFirstSlots = 16;
  struct Slot {
    uint32_t tag;
    uint32_t position;
  };
  static_assert(sizeof(Slot) == 8, "");

  static uint32_t TagOf(Key key) { return uint32_t(uint64_t(key)); }
  static std::size_t Home(Key key, std::size_t mask) {
    // Fibonacci hashing: the high bits of the product spread keys that differ only in low bits.
    return std::size_t((uint64_t(key) * 0x9E3779B97F4A7C15ull) >> 32) & mask;
  }

  // The key's slot, or the empty slot where it would go. The table is never full.
  template <typename KeyAt>
  Slot& SlotOf(Key key, KeyAt keyAt) {
    const std::size_t mask = slots_.size() - 1;
    const uint32_t tag = TagOf(key);
    std::size_t i = Home(key, mask);
    while (slots_[i].position != kEmpty &&
           (slots_[i].tag != tag || Key(keyAt(slots_[i].position)) != key))
      i = (i + 1) & mask;
    return slots_[i];
  }

  template <typename KeyAt>
  void Grow(KeyAt keyAt) {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(old.empty() ? kFirstSlots : old.size() * 2, Slot{0, kEmpty});
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
      if (slot.position == kEmpty) continue;
      // Every key in the index is distinct: its slot is the first empty one from its home.
      std::size_t i = Home(Key(keyAt(slot.position)), mask);
      while (slots_[i].position != kEmpty) i = (i + 1) & mask;
      slots_[i] = slot;
    }
  }

  std::vector<Slot> slots_;
  std::size_t size_ = 0;
};

}  // namespace torvel

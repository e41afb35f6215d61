// A keyed index of record positions in one flat array: open addressing with linear probing,
// kept at most half full. A lookup reads one slot (rarely the next few) instead of a bucket and a
// node of its own as a node-based hash map does, which matters when the index is far larger than
// the caches and every invoice line looks up a product.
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
  // False (and the index unchanged) when the key is there already.
  bool Insert(Key key, uint32_t position) {
    if ((size_ + 1) * 2 > slots_.size()) Grow();
    Slot& slot = SlotOf(key);
    if (slot.position != kEmpty) return false;
    slot = Slot{key, position};
    ++size_;
    return true;
  }
  // The position stored for key, or null.
  const uint32_t* Find(Key key) const {
    if (slots_.empty()) return nullptr;
    const Slot& slot = const_cast<FlatIndex*>(this)->SlotOf(key);
    return slot.position == kEmpty ? nullptr : &slot.position;
  }
  std::size_t Size() const { return size_; }
  bool Empty() const { return size_ == 0; }
  // The bytes the index holds (its slots).
  std::size_t Bytes() const { return slots_.capacity() * sizeof(Slot); }
  // Calls visit(key, position) for every entry, in no particular order.
  template <typename Visit>
  void ForEach(Visit visit) const {
    for (const Slot& slot : slots_)
      if (slot.position != kEmpty) visit(slot.key, slot.position);
  }

 private:
  static constexpr uint32_t kEmpty = 0xFFFFFFFFu;
  static constexpr std::size_t kFirstSlots = 16;
  struct Slot {
    Key key;
    uint32_t position;
  };

  // The key's slot, or the empty slot where it would go. The table is never full.
  Slot& SlotOf(Key key) {
    const std::size_t mask = slots_.size() - 1;
    // Fibonacci hashing: the high bits of the product spread keys that differ only in low bits.
    std::size_t i = std::size_t((uint64_t(key) * 0x9E3779B97F4A7C15ull) >> 32) & mask;
    while (slots_[i].position != kEmpty && slots_[i].key != key) i = (i + 1) & mask;
    return slots_[i];
  }

  void Grow() {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(old.empty() ? kFirstSlots : old.size() * 2, Slot{Key{}, kEmpty});
    for (const Slot& slot : old)
      if (slot.position != kEmpty) SlotOf(slot.key) = slot;
  }

  std::vector<Slot> slots_;
  std::size_t size_ = 0;
};

}  // namespace torvel

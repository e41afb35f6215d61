// Append-only storage in chunks, for the host's records and their texts: a large table never
// needs one huge block, nor a second copy of everything while it grows (a doubling array would
// hold both for a moment), and what is stored stays where it was put.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace torvel {

// Items in chunks of kChunk. The first chunk starts small and doubles until it is full, so
// that a small data set does not clear megabytes it never uses.
template <typename Item>
class Chunked {
 public:
  static constexpr std::size_t kChunk = 1024;
  static constexpr std::size_t kFirstCapacity = 8;

  void Clear() {
    chunks_.clear();
    chunks_.shrink_to_fit();
    firstCapacity_ = 0;
    size_ = 0;
  }
  // A new item, all zero bytes. It stays where it is until the next Append (which may move
  // the items of the first chunk).
  Item& Append() {
    const std::size_t at = size_ % kChunk;
    if (chunks_.empty()) {
      firstCapacity_ = kFirstCapacity;
      chunks_.emplace_back(new Item[firstCapacity_]());
    } else if (at == 0) {
      chunks_.emplace_back(new Item[kChunk]());
    } else if (chunks_.size() == 1 && at == firstCapacity_) {
      const std::size_t grown = firstCapacity_ * 2 < kChunk ? firstCapacity_ * 2 : kChunk;
      std::unique_ptr<Item[]> larger(new Item[grown]());
      for (std::size_t i = 0; i < firstCapacity_; ++i) larger[i] = chunks_[0][i];
      chunks_[0] = std::move(larger);
      firstCapacity_ = grown;
    }
    ++size_;
    return chunks_.back()[at];
  }
  const Item& operator[](std::size_t i) const { return chunks_[i / kChunk][i % kChunk]; }
  std::size_t Size() const { return size_; }
  // The bytes the chunks take.
  std::size_t Bytes() const {
    const std::size_t items = chunks_.size() <= 1 ? firstCapacity_ : chunks_.size() * kChunk;
    return items * sizeof(Item) + chunks_.capacity() * sizeof(chunks_[0]);
  }

 private:
  std::vector<std::unique_ptr<Item[]>> chunks_;
  std::size_t firstCapacity_ = 0;
  std::size_t size_ = 0;
};

// Texts side by side in blocks; a place once taken stays where it is. Each block has kReadRoom
// bytes after it that a reader of 16-byte steps may read (never write) past its last text.
class TextBlocks {
 public:
  static constexpr std::size_t kBlock = 64 * 1024;
  static constexpr std::size_t kReadRoom = 16;

  void Clear() {
    blocks_.clear();
    blocks_.shrink_to_fit();
    next_ = nullptr;
    room_ = 0;
    bytesHeld_ = 0;
  }
  // A place for `bytes` bytes side by side (never null, also for none).
  char* Take(std::size_t bytes) {
    if (!next_ || bytes > room_) {
      const std::size_t size = bytes > kBlock ? bytes : kBlock;
      blocks_.emplace_back(new char[size + kReadRoom]());
      next_ = blocks_.back().get();
      room_ = size;
      bytesHeld_ += size + kReadRoom;
    }
    char* at = next_;
    next_ += bytes;
    room_ -= bytes;
    return at;
  }
  std::size_t Bytes() const {
    return bytesHeld_ + blocks_.capacity() * sizeof(blocks_[0]);
  }

 private:
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* next_ = nullptr;
  std::size_t room_ = 0;
  std::size_t bytesHeld_ = 0;
};

}  // namespace torvel

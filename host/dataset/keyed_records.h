// Records a plug-in looks up by key in no particular order (customers by number, products by
// product and warehouse), one lookup for every invoice line. Each record is kept as its texts'
// bytes, one after another, and then a trailer of its key, its texts' lengths and its values:
// a product takes about 64 bytes instead of the 192 its fields span. A record of up to 64 bytes
// never straddles a cache line, and the index (flat_index.h) finds its trailer; so a lookup
// reads one line of the index and one of the record. A fetch lays the record out whole into the
// table's buffer: every byte cleared, then the texts and values put in (record_writes.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

#include "host/dataset/flat_index.h"
#include "host/dataset/record_writes.h"

namespace torvel {

// A field of a record: where it stands and how many bytes it may take. A text's bytes are kept
// up to its last non-zero byte (at most 255), a value's all of them.
struct KeptField {
  std::size_t offset;
  std::size_t size;
};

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
  static constexpr std::size_t kLengthsAt = sizeof(Key);
  static constexpr std::size_t kValuesAt = kLengthsAt + kTexts;
  // At least 16 bytes, so that the last text's steps read within the record.
  static constexpr std::size_t kTrailerBytes =
      kValuesAt + ValueBytes() > kTextStepOverrun ? kValuesAt + ValueBytes() : kTextStepOverrun + 1;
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

 public:
  using RecordType = Record;
  // A kept record, as Find gives it: the address of its trailer.
  using Kept = const unsigned char*;

  void Clear() {
    index_.Clear();
    blocks_.clear();
    blocks_.shrink_to_fit();
    used_ = kBlock;
    bytesHeld_ = 0;
  }
  // Keeps a record whose bytes are zero but its fields' (a text's beyond its last non-zero
  // byte too); false, and nothing kept, when a record of this key is there already.
  bool Add(Key key, const Record& record) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
    uint8_t lengths[kTexts];
    std::size_t total = 0;
    for (std::size_t t = 0; t < kTexts; ++t) {
      std::size_t n = Layout::kTexts[t].size < 255 ? Layout::kTexts[t].size : 255;
      while (n > 0 && bytes[Layout::kTexts[t].offset + n - 1] == 0) --n;
      lengths[t] = uint8_t(n);
      total += n;
    }
    if (index_.Find(key, KeyAtOf())) return false;
    const uint32_t position = Place(total + kTrailerBytes) + uint32_t(total);
    unsigned char* to = const_cast<unsigned char*>(At(position)) - total;
    for (std::size_t t = 0; t < kTexts; ++t) {
      std::memcpy(to, bytes + Layout::kTexts[t].offset, lengths[t]);
      to += lengths[t];
    }
    std::memcpy(to, &key, sizeof key);
    std::memcpy(to + kLengthsAt, lengths, kTexts);
    unsigned char* value = to + kValuesAt;
    for (std::size_t v = 0; v < kValues; ++v) {
      std::memcpy(value, bytes + Layout::kValues[v].offset, Layout::kValues[v].size);
      value += Layout::kValues[v].size;
    }
    return index_.Insert(key, position, KeyAtOf());
  }
  // The record of key, or null.
  Kept Find(Key key) const {
    const uint32_t* position = index_.Find(key, KeyAtOf());
    return position ? At(*position) : nullptr;
  }
  // Lays a kept record out whole into `to`, whatever `to` held.
  TORVEL_SSE2 void LayOut(Kept kept, Record* to) const {
    std::size_t total = 0;
#pragma GCC unroll 8
    for (std::size_t t = 0; t < kTexts; ++t) total += kept[kLengthsAt + t];
    ClearRecord<sizeof(Record)>(to);
    char* record = reinterpret_cast<char*>(to);
    const unsigned char* text = kept - total;
#pragma GCC unroll 8
    for (std::size_t t = 0; t < kTexts; ++t) {
      const std::size_t n = kept[kLengthsAt + t];
      CopyTextInSteps(record + Layout::kTexts[t].offset, text, n);
      text += n;
    }
    const unsigned char* value = kept + kValuesAt;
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
    index_.ForEach([&](uint32_t position) { visit(KeyOf(At(position)), At(position)); });
  }
  std::size_t Size() const { return index_.Size(); }
  bool Empty() const { return index_.Empty(); }
  // The bytes the records and their index take.
  std::size_t Bytes() const {
    return bytesHeld_ + blocks_.capacity() * sizeof(blocks_[0]) + index_.Bytes();
  }

 private:
  // Records are placed in blocks of 64 KiB aligned to a cache line; a position is the block's
  // number times 64 Ki plus the trailer's place in it.
  static constexpr std::size_t kBlockBits = 16;
  static constexpr std::size_t kBlock = std::size_t(1) << kBlockBits;
  static constexpr std::size_t kLine = 64;
  static_assert(255 * kTexts + kTrailerBytes <= kBlock, "");
  struct Block {
    std::unique_ptr<unsigned char[]> held;
    unsigned char* bytes;  // `held` from its first cache line on
  };

  static Key KeyOf(Kept kept) {
    Key key;
    std::memcpy(&key, kept, sizeof key);
    return key;
  }
  auto KeyAtOf() const {
    return [this](uint32_t position) { return KeyOf(At(position)); };
  }
  Kept At(uint32_t position) const {
    return blocks_[position >> kBlockBits].bytes + (position & (kBlock - 1));
  }

  // The position of `bytes` bytes of room: a record that fits one cache line takes no second,
  // a larger one no more lines than it must.
  uint32_t Place(std::size_t bytes) {
    auto lines = [](std::size_t at, std::size_t n) { return (at % kLine + n + kLine - 1) / kLine; };
    std::size_t at = used_;
    if (lines(at, bytes) > (bytes + kLine - 1) / kLine) at = (at + kLine - 1) / kLine * kLine;
    if (at + bytes > kBlock) {
      Block block{std::unique_ptr<unsigned char[]>(new unsigned char[kBlock + kLine]()), nullptr};
      const auto address = reinterpret_cast<std::uintptr_t>(block.held.get());
      block.bytes = block.held.get() + (kLine - address % kLine) % kLine;
      blocks_.push_back(std::move(block));
      bytesHeld_ += kBlock + kLine;
      at = 0;
    }
    used_ = at + bytes;
    return uint32_t(((blocks_.size() - 1) << kBlockBits) | at);
  }

  FlatIndex<Key> index_;
  std::vector<Block> blocks_;
  std::size_t used_ = kBlock;  // a full block: the first record starts the first block
  std::size_t bytesHeld_ = 0;
};

}  // namespace torvel

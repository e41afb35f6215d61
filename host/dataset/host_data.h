// The reference host's table contents, as the data set loader lays them out and the table
// services read them. Only laid-out records are kept: the parsed JSON is gone once loaded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "contract/host_records.h"
#include "host/dataset/flat_index.h"

namespace torvel {

// Records of one table in chunks of kChunk: a large table never needs one huge block, nor a copy
// of everything while it grows. The first chunk starts small and doubles until it is full, so
// that a small data set does not clear megabytes of records it never uses.
template <typename Record>
class RecordStore {
 public:
  static constexpr std::size_t kChunk = 1024;
  static constexpr std::size_t kFirstCapacity = 8;

  void Clear() {
    chunks_.clear();
    firstCapacity_ = 0;
    size_ = 0;
    extent_ = 0;
    measured_ = 0;
  }
  // A new record, all zero bytes. It stays where it is until the next Append (which may move
  // the records of the first chunk); the records before it are complete.
  Record& Append() {
    MeasureExtent();
    const std::size_t at = size_ % kChunk;
    if (chunks_.empty()) {
      firstCapacity_ = kFirstCapacity;
      chunks_.emplace_back(new Record[firstCapacity_]());
    } else if (at == 0) {
      chunks_.emplace_back(new Record[kChunk]());
    } else if (chunks_.size() == 1 && at == firstCapacity_) {
      const std::size_t grown = firstCapacity_ * 2 < kChunk ? firstCapacity_ * 2 : kChunk;
      std::unique_ptr<Record[]> larger(new Record[grown]());
      for (std::size_t i = 0; i < firstCapacity_; ++i) larger[i] = chunks_[0][i];
      chunks_[0] = std::move(larger);
      firstCapacity_ = grown;
    }
    Record& record = chunks_.back()[at];
    ++size_;
    return record;
  }
  const Record& operator[](std::size_t i) const { return chunks_[i / kChunk][i % kChunk]; }
  std::size_t Size() const { return size_; }
  // How many leading bytes of any record may be other than zero: past them every record is all
  // zero bytes, so a fetch copies these and clears the rest, and gives the whole record. Records
  // are laid out far smaller than their tables' record sizes (a product's fields end at byte
  // 179 of 1024), and a copy of the rest would read memory that holds only zeros.
  std::size_t Extent() const {
    MeasureExtent();
    return extent_;
  }

 private:
  // Takes the records not measured yet into the extent; each is measured once, when complete.
  void MeasureExtent() const {
    for (; measured_ < size_; ++measured_) {
      const auto* bytes = reinterpret_cast<const unsigned char*>(&(*this)[measured_]);
      std::size_t end = sizeof(Record);
      while (end > extent_ && bytes[end - 1] == 0) --end;
      extent_ = end;
    }
  }

  std::vector<std::unique_ptr<Record[]>> chunks_;
  std::size_t firstCapacity_ = 0;
  std::size_t size_ = 0;
  mutable std::size_t extent_ = 0;
  mutable std::size_t measured_ = 0;
};

// The leading bytes (a store's extent) of every record of a store, side by side in one block, for
// a table the plug-in reads by key in no particular order (customers, products). A product lookup
// for every invoice line then reads the few cache lines of one small record among small records, not lines spread
// over records of the table's whole record size (a product's fields end at byte 179 of 1024), so
// that the records the export asks for most stay in the caches.
class PackedRecords {
 public:
  template <typename Record>
  void Pack(const RecordStore<Record>& store) {
    extent_ = store.Extent();
    recordSize_ = sizeof(Record);
    bytes_.assign(store.Size() * extent_, 0);
    for (std::size_t i = 0; i < store.Size(); ++i)
      std::memcpy(bytes_.data() + i * extent_, &store[i], extent_);
  }
  void Clear() {
    bytes_.clear();
    bytes_.shrink_to_fit();
    extent_ = 0;
    recordSize_ = 0;
  }
  // Record i's first Extent() bytes; past them it is all zero bytes.
  const unsigned char* operator[](std::size_t i) const { return bytes_.data() + i * extent_; }
  std::size_t Extent() const { return extent_; }
  std::size_t RecordSize() const { return recordSize_; }
  std::size_t Bytes() const { return bytes_.capacity(); }

 private:
  std::vector<unsigned char> bytes_;
  std::size_t extent_ = 0;
  std::size_t recordSize_ = 0;
};

// The lines of one document: records [first, first + count) of the family's line table.
struct LineRange {
  uint32_t first = 0;
  uint32_t count = 0;
};

template <typename Header, typename Line>
struct DocumentFamily {
  RecordStore<Header> headers;  // in file order; the header scan yields them in this order
  RecordStore<Line> lines;      // in file order, each document's lines together
  // By line link - 1: the loader gives the n-th document of a family the line link n.
  std::vector<LineRange> linesOfLink;

  void Clear() {
    headers.Clear();
    lines.Clear();
    linesOfLink.clear();
  }
};

// The key of a product record: product number and warehouse number.
inline uint64_t ProductKey(int32_t product, int16_t warehouse) {
  return (uint64_t(uint32_t(product)) << 16) | uint16_t(warehouse);
}

struct HostData {
  DocumentFamily<zolt::Header103Record, zolt::Line103Record> family103;
  DocumentFamily<zolt::Header811Record, zolt::Line811Record> family811;
  RecordStore<zolt::CustomerRecord> customers;
  FlatIndex<int32_t> customerByNumber;
  PackedRecords customersPacked;  // of customers, made once the data set is loaded
  RecordStore<zolt::ProductRecord> products;
  FlatIndex<uint64_t> productByKey;
  PackedRecords productsPacked;  // of products, made once the data set is loaded
  zolt::CompanyRecord company{};

  void Clear() {
    family103.Clear();
    family811.Clear();
    customers.Clear();
    customerByNumber.Clear();
    customersPacked.Clear();
    products.Clear();
    productByKey.Clear();
    productsPacked.Clear();
    company = zolt::CompanyRecord{};
  }
};

// The tables the host knows, with the size of their laid-out records; 48 and 201 hold no data,
// only the size check opens them.
struct HostTableLayout {
  int32_t number;
  int32_t layoutSize;
};
inline constexpr HostTableLayout kHostTables[] = {
    {zolt::kTableHeaders811, sizeof(zolt::Header811Record)},
    {zolt::kTableLines811, sizeof(zolt::Line811Record)},
    {zolt::kTableHeaders103, sizeof(zolt::Header103Record)},
    {zolt::kTableLines103, sizeof(zolt::Line103Record)},
    {zolt::kTableCustomers, sizeof(zolt::CustomerRecord)},
    {zolt::kTableProducts, sizeof(zolt::ProductRecord)},
    {zolt::kTableCompany, sizeof(zolt::CompanyRecord)},
    {zolt::kTableW3, zolt::kRecordSizeW3},
    {zolt::kTableOfak, zolt::kRecordSizeOfak},
};
inline constexpr int kHostTableCount = sizeof(kHostTables) / sizeof(kHostTables[0]);
static_assert(sizeof(zolt::Header103Record) == 1024 && sizeof(zolt::Line103Record) == 256 &&
                  sizeof(zolt::CompanyRecord) == 2304,
              "record sizes of the tables without a name");

// Whether a table number is one the host knows.
inline bool IsHostTable(int32_t table) {
  for (const HostTableLayout& t : kHostTables)
    if (t.number == table) return true;
  return false;
}

}  // namespace torvel

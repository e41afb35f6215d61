// The reference host's table contents, as the data set loader lays them out and the table
// services read them. Each record is kept once, by its fields (stored_records.h): the parsed
// JSON is gone once loaded, and no table keeps a second copy of its records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "contract/host_records.h"
#include "host/dataset/keyed_records.h"
#include "host/dataset/stored_records.h"

namespace torvel {

// The lines of one document: records [first, first + count) of the family's line table.
struct LineRange {
  uint32_t first = 0;
  uint32_t count = 0;
};

template <typename Header, typename Line>
struct DocumentFamily {
  HeaderStore<Header> headers;  // in file order; the header scan yields them in this order
  LineStore<Line> lines;        // in file order, each document's lines together
  // By line link - 1: the loader gives the n-th document of a family the line link n.
  std::vector<LineRange> linesOfLink;

  void Clear() {
    headers.Clear();
    lines.Clear();
    linesOfLink.clear();
    linesOfLink.shrink_to_fit();
  }
  std::size_t Bytes() const {
    return headers.Bytes() + lines.Bytes() + linesOfLink.capacity() * sizeof(LineRange);
  }
};

// The key of a product record: product number and warehouse number.
inline uint64_t ProductKey(int32_t product, int16_t warehouse) {
  return (uint64_t(uint32_t(product)) << 16) | uint16_t(warehouse);
}
inline int16_t WarehouseOfKey(uint64_t key) { return int16_t(key & 0xFFFF); }

// The fields of a customer and of a product the loader sets. A customer's NIP may run on to the
// longest text.
struct CustomerFields {
  static constexpr KeptField kTexts[] = {
      {offsetof(zolt::CustomerRecord, Name), sizeof zolt::CustomerRecord::Name},
      {offsetof(zolt::CustomerRecord, Address), sizeof zolt::CustomerRecord::Address},
      {offsetof(zolt::CustomerRecord, Nip), kLongestHostText + 1}};
  static constexpr std::size_t kValueCount = 0;
  static constexpr KeptField kValues[] = {{0, 0}};
};
struct ProductFields {
  static constexpr KeptField kTexts[] = {
      {offsetof(zolt::ProductRecord, Name), sizeof zolt::ProductRecord::Name},
      {offsetof(zolt::ProductRecord, Ean), sizeof zolt::ProductRecord::Ean},
      {offsetof(zolt::ProductRecord, Unit), sizeof zolt::ProductRecord::Unit}};
  static constexpr std::size_t kValueCount = 1;
  static constexpr KeptField kValues[] = {
      {offsetof(zolt::ProductRecord, Stock), sizeof zolt::ProductRecord::Stock}};
};

struct HostData {
  DocumentFamily<zolt::Header103Record, zolt::Line103Record> family103;
  DocumentFamily<zolt::Header811Record, zolt::Line811Record> family811;
  KeyedRecords<int32_t, zolt::CustomerRecord, CustomerFields> customers;  // by number
  KeyedRecords<uint64_t, zolt::ProductRecord, ProductFields> products;    // by ProductKey
  zolt::CompanyRecord company{};

  void Clear() {
    family103.Clear();
    family811.Clear();
    customers.Clear();
    products.Clear();
    company = zolt::CompanyRecord{};
  }
  // The bytes of everything kept: the records, the line ranges and the indexes.
  std::size_t Bytes() const {
    return family103.Bytes() + family811.Bytes() + customers.Bytes() + products.Bytes() +
           sizeof company;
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

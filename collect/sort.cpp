// Sorting and de-duplication: each identifier once, in ascending order. The rows are sorted
// through an array of their positions, by a stable radix sort on the identifier's bytes (the
// identifiers are short texts of digits), and then each row is moved once into its place. Of a
// run of neighbours with equal numbers the last one stays: with the stable sort that is the last
// in collection order. Rows whose key is empty (cleared rows) are left behind the count.
//
// Keys that are all digits and all of one length (the identifiers of numbers within their widths)
// are in byte order exactly when their numbers are: those rows are sorted by number, four passes
// of a byte each, instead of one pass per character.
//
// The positions need three 32-bit numbers and a byte (the key's length) per row. A run borrows
// the block of the collection's key index, which the collection no longer needs and which always
// has that room (the index is never more than half full: 16 bytes a row); otherwise the host gives
// a block, and without one a stable insertion sort in place does the work.
#include "collect/sort.h"

#include <cstring>

#include "collect/rows.h"
#include "contract/host_calls.h"

namespace zolt {

namespace {

int CompareKeys(const char* a, const char* b) {
  if (a[0] == 0) return b[0] == 0 ? 0 : 1;
  if (b[0] == 0) return -1;
  for (;; ++a, ++b) {
    const auto x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
}

// Where a collection's key lies and what makes two of its rows duplicates.
struct RowKind {
  std::size_t width;
  std::size_t keyOffset;
  std::size_t keySize;
  bool (*same)(const char* a, const char* b);
};

template <typename Row>
bool SameProduct(const char* a, const char* b) {
  const auto& x = *reinterpret_cast<const Row*>(a);
  const auto& y = *reinterpret_cast<const Row*>(b);
  return x.Product == y.Product && x.Warehouse == y.Warehouse;
}

bool SameCustomer(const char* a, const char* b) {
  return reinterpret_cast<const CustomerRow*>(a)->CustomerNumber ==
         reinterpret_cast<const CustomerRow*>(b)->CustomerNumber;
}

const RowKind kStockKind = {sizeof(StockRow), offsetof(StockRow, ProductId),
                            sizeof(StockRow::ProductId), SameProduct<StockRow>};
const RowKind kProductKind = {sizeof(ProductRow), offsetof(ProductRow, ProductId),
                              sizeof(ProductRow::ProductId), SameProduct<ProductRow>};
const RowKind kCustomerKind = {sizeof(CustomerRow), offsetof(CustomerRow, CustomerId),
                               sizeof(CustomerRow::CustomerId), SameCustomer};

constexpr std::size_t kWidestRow = sizeof(CustomerRow);
static_assert(sizeof(StockRow) <= kWidestRow && sizeof(ProductRow) <= kWidestRow, "");

class Sorter {
 public:
  Sorter(RecArray& rows, const RowKind& kind) : rows_(rows), kind_(kind) {}

  char* Row(int32_t i) const { return RowAt(rows_, i, kind_.width); }
  const char* Key(int32_t i) const { return Row(i) + kind_.keyOffset; }

  // The radix sort; order, spare and numbers hold Count numbers each, lengths Count bytes.
  void ByPositions(int32_t* order, int32_t* spare, uint32_t* numbers, uint8_t* lengths) {
    const int32_t n = rows_.Count;
    int32_t m = 0;
    std::size_t longest = 0;
    for (int32_t p = 0; p < n; ++p) {
      const std::size_t length = strnlen(Key(p), kind_.keySize);
      lengths[p] = static_cast<uint8_t>(length);
      if (length == 0) continue;
      order[m++] = p;
      if (length > longest) longest = length;
    }
    lengths_ = lengths;
    // Least significant byte first; a key that has ended has the byte 0 there, so a shorter key
    // sorts before every longer key it begins, as in byte order.
    const bool byNumbers = ByNumbers(order, spare, numbers, m);
    for (std::size_t d = byNumbers ? 0 : longest; d-- > 0;) {
      int32_t counts[257] = {};
      for (int32_t j = 0; j < m; ++j) ++counts[ByteAt(order[j], d) + 1];
      for (int b = 1; b < 257; ++b) counts[b] += counts[b - 1];
      for (int32_t j = 0; j < m; ++j) spare[counts[ByteAt(order[j], d)]++] = order[j];
      std::memcpy(order, spare, std::size_t(m) * sizeof *order);
    }
    int32_t kept = 0;
    for (int32_t j = 0; j < m; ++j)
      if (j + 1 == m || !kind_.same(Row(order[j]), Row(order[j + 1]))) order[kept++] = order[j];

    // Every position that is not kept goes behind the kept ones, so that order is a
    // permutation; then each cycle of it is followed with one row held aside.
    std::memset(spare, 0, std::size_t(n) * sizeof *spare);
    for (int32_t j = 0; j < kept; ++j) spare[order[j]] = 1;
    for (int32_t p = 0, j = kept; p < n; ++p)
      if (!spare[p]) order[j++] = p;
    char held[kWidestRow];
    for (int32_t start = 0; start < n; ++start) {
      if (order[start] == start) continue;
      std::memcpy(held, Row(start), kind_.width);
      for (int32_t at = start;;) {
        const int32_t from = order[at];
        order[at] = at;
        if (from == start) {
          std::memcpy(Row(at), held, kind_.width);
          break;
        }
        std::memcpy(Row(at), Row(from), kind_.width);
        at = from;
      }
    }
    rows_.Count = kept;
  }

  // When every key of order[0..m) is digits only, of one length of at most nine: each row's
  // number into numbers (by position), order sorted stably by them, and true. Otherwise false,
  // and order as it was.
  bool ByNumbers(int32_t* order, int32_t* spare, uint32_t* numbers, int32_t m) {
    if (m == 0) return false;
    const std::size_t length = lengths_[order[0]];
    if (length > 9) return false;
    // The identifiers' own lengths (product identifiers, customer numbers) without a loop per
    // digit.
    const bool read = length == 9   ? ReadNumbers<9>(order, numbers, m, length)
                      : length == 6 ? ReadNumbers<6>(order, numbers, m, length)
                                    : ReadNumbers<0>(order, numbers, m, length);
    if (!read) return false;
    // The counts of all four bytes in one pass: they do not depend on the order.
    int32_t counts[4][257] = {};
    for (int32_t j = 0; j < m; ++j) {
      const uint32_t number = numbers[order[j]];
      ++counts[0][(number & 0xFF) + 1];
      ++counts[1][(number >> 8 & 0xFF) + 1];
      ++counts[2][(number >> 16 & 0xFF) + 1];
      ++counts[3][(number >> 24) + 1];
    }
    const uint32_t first = numbers[order[0]];
    int32_t* from = order;
    int32_t* to = spare;
    for (int byte = 0; byte < 4; ++byte) {
      const int shift = 8 * byte;
      int32_t* const count = counts[byte];
      // A byte all the numbers share leaves the order as it is.
      if (count[(first >> shift & 0xFF) + 1] == m) continue;
      for (int b = 1; b < 257; ++b) count[b] += count[b - 1];
      for (int32_t j = 0; j < m; ++j) to[count[numbers[from[j]] >> shift & 0xFF]++] = from[j];
      int32_t* const sorted = to;
      to = from;
      from = sorted;
    }
    if (from != order) std::memcpy(order, from, std::size_t(m) * sizeof *order);
    return true;
  }

  // The numbers of the keys of order[0..m), each of length digits (Fixed when it is not 0) into
  // numbers by position; false at a key of another length or with a byte that is no digit.
  template <std::size_t Fixed>
  bool ReadNumbers(const int32_t* order, uint32_t* numbers, int32_t m, std::size_t length) const {
    const std::size_t digits = Fixed != 0 ? Fixed : length;
    for (int32_t j = 0; j < m; ++j) {
      const int32_t p = order[j];
      if (lengths_[p] != digits) return false;
      const char* key = Key(p);
      uint32_t number = 0;
#pragma GCC unroll 9
      for (std::size_t d = 0; d < digits; ++d) {
        const uint32_t digit = static_cast<unsigned char>(key[d]) - uint32_t('0');
        if (digit > 9) return false;
        number = number * 10 + digit;
      }
      numbers[p] = number;
    }
    return true;
  }

  // Without room for the positions: a stable insertion sort of the rows themselves, then the
  // same thinning.
  void InPlace() {
    const int32_t n = rows_.Count;
    char held[kWidestRow];
    for (int32_t i = 1; i < n; ++i) {
      std::memcpy(held, Row(i), kind_.width);
      int32_t j = i;
      for (; j > 0 && CompareKeys(Key(j - 1), held + kind_.keyOffset) > 0; --j)
        std::memcpy(Row(j), Row(j - 1), kind_.width);
      if (j != i) std::memcpy(Row(j), held, kind_.width);
    }
    int32_t kept = 0;
    for (int32_t i = 0; i < n; ++i) {
      if (Key(i)[0] == 0) continue;
      if (i + 1 < n && Key(i + 1)[0] != 0 && kind_.same(Row(i), Row(i + 1))) continue;
      if (kept != i) std::memcpy(Row(kept), Row(i), kind_.width);
      ++kept;
    }
    rows_.Count = kept;
  }

 private:
  unsigned ByteAt(int32_t position, std::size_t d) const {
    return d < lengths_[position] ? static_cast<unsigned char>(Key(position)[d]) : 0u;
  }

  RecArray& rows_;
  const RowKind& kind_;
  const uint8_t* lengths_ = nullptr;
};

void SortAndThin(RecArray& rows, const RowKind& kind, const KeyIndex& index) {
  if (rows.Count <= 0) return;
  const std::size_t need = std::size_t(rows.Count) * (3 * sizeof(int32_t) + 1);
  void* block = nullptr;
  bool borrowed = false;
  if (index.Slots && std::size_t(index.SlotCount) * 8 >= need) {
    block = index.Slots;
    borrowed = true;
  } else {
    block = HostAlloc(static_cast<uint32_t>(need));
  }
  Sorter sorter(rows, kind);
  if (!block) {
    sorter.InPlace();
    return;
  }
  auto* order = static_cast<int32_t*>(block);
  const std::size_t count = std::size_t(rows.Count);
  sorter.ByPositions(order, order + count, reinterpret_cast<uint32_t*>(order + 2 * count),
                     reinterpret_cast<uint8_t*>(order + 3 * count));
  if (!borrowed) HostFree(block);
}

}  // namespace

int CompareStockRows(const void* a, const void* b) {
  return CompareKeys(static_cast<const StockRow*>(a)->ProductId,
                     static_cast<const StockRow*>(b)->ProductId);
}

int CompareRowKeys(const void* a, const void* b) {
  return CompareKeys(static_cast<const char*>(a), static_cast<const char*>(b));
}

int32_t SortAndDeduplicate(const RunRows& rows) {
  SortAndThin(rows.Stock, kStockKind, rows.ProductIndex);
  SortAndThin(rows.Products, kProductKind, rows.ProductIndex);
  ReleaseKeyIndex(rows.ProductIndex);  // its block held the positions
  SortAndThin(rows.Customers, kCustomerKind, rows.CustomerIndex);
  ReleaseKeyIndex(rows.CustomerIndex);
  return 0;
}

}  // namespace zolt

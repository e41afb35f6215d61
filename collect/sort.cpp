// Sorting and de-duplication: each identifier once, in ascending order. Of a run of equal rows
// the earlier ones are cleared to zero, and the cleared rows are then moved behind the rows that
// stay. The sort is stable, so the row that stays is the last of its identifier in scan order in
// every build (the C library's qsort leaves equal keys in an order of its own, which differs
// between C libraries: one customer under different names would get another name under Windows). A cleared row's key is empty and sorts after every other key, so sorting again would
// give exactly this order; a stable compaction gives it in one pass instead of a second sort.
#include "collect/sort.h"

#include <algorithm>
#include <cstring>

#include "export/export_object.h"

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

template <typename Row>
bool SameProduct(const Row& a, const Row& b) {
  return a.Product == b.Product && a.Warehouse == b.Warehouse;
}

bool SameCustomer(const CustomerRow& a, const CustomerRow& b) {
  return a.CustomerNumber == b.CustomerNumber;
}

template <typename Row, typename Same>
void SortAndThin(RecArray& rows, int (*compare)(const void*, const void*), Same same,
                 const char* (*key)(const Row&)) {
  if (rows.Count <= 0) return;
  Row* r = static_cast<Row*>(rows.Rows);
  std::stable_sort(r, r + rows.Count,
                   [compare](const Row& a, const Row& b) { return compare(&a, &b) < 0; });
  for (int32_t i = 0; i + 1 < rows.Count; ++i)
    if (same(r[i], r[i + 1])) std::memset(&r[i], 0, sizeof(Row));
  int32_t kept = 0;
  for (int32_t i = 0; i < rows.Count; ++i) {
    if (key(r[i])[0] == 0) continue;
    if (kept != i) std::memcpy(&r[kept], &r[i], sizeof(Row));
    ++kept;
  }
  rows.Count = kept;
}

const char* StockKey(const StockRow& row) { return row.ProductId; }
const char* ProductKey(const ProductRow& row) { return row.ProductId; }
const char* CustomerKey(const CustomerRow& row) { return row.CustomerId; }

}  // namespace

int CompareStockRows(const void* a, const void* b) {
  return CompareKeys(static_cast<const StockRow*>(a)->ProductId,
                     static_cast<const StockRow*>(b)->ProductId);
}

int CompareRowKeys(const void* a, const void* b) {
  return CompareKeys(static_cast<const char*>(a), static_cast<const char*>(b));
}

int32_t CExportZOLT::SortAndDeduplicate() {
  SortAndThin<StockRow>(Stock, CompareStockRows, SameProduct<StockRow>, StockKey);
  SortAndThin<ProductRow>(Products, CompareRowKeys, SameProduct<ProductRow>, ProductKey);
  SortAndThin<CustomerRow>(Customers, CompareRowKeys, SameCustomer, CustomerKey);
  return 0;
}

}  // namespace zolt

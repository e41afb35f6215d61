// Sorting the stock, product and customer collections by their identifier text.
#pragma once

#include <cstdint>

#include "collect/collections.h"

namespace zolt {

// Sorts the stock, product and customer collections by their identifiers, keeps each identifier
// once (the last row of equal ones) and gives the key indexes back; 0.
int32_t SortAndDeduplicate(const RunRows& rows);

// qsort comparators: -1, 0 or 1. The key is the text at the row's identifier field (after the
// stock date for a StockRow, at the start for the others). An empty key sorts after every other
// key, so that cleared rows gather at the end; other keys compare as unsigned bytes.
int CompareStockRows(const void* a, const void* b);
int CompareRowKeys(const void* a, const void* b);

}  // namespace zolt

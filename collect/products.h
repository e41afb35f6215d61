// The stock and product rows of a run, one per product and warehouse of its invoice lines. 0 when
// every line had its rows; 1 when the host had no memory for one (rows.RowsDropped is then set).
// The lines ahead are read with the processor's prefetch instruction and the answers compared
// with SSE2 where it has them, asked once for the pass.
#pragma once

#include <cstdint>

#include "collect/collections.h"
#include "collect/host_tables.h"
#include "contract/export_options.h"

namespace zolt {

int32_t CollectProductsAndStock(const ExportOptions& options, const HostTables& tables,
                                const RunRows& rows);
// How an answer is compared with what its rows were built from: four bytes at a time, or sixteen
// with SSE2 where the processor has it.
enum class CompareBy : uint8_t { kWords, kSse2 };
// The same, the lines ahead read and the answers compared as asked rather than as the processor
// allows (the tests take each way; kPrefetch and kSse2 only on a processor that has them).
int32_t CollectProductsAndStock(const ExportOptions& options, const HostTables& tables,
                                const RunRows& rows, ReadAheadBy readAhead, CompareBy compare);

}  // namespace zolt

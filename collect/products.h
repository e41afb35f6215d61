// The stock and product rows of a run, one per product and warehouse of its invoice lines. 0 when
// every line had its rows; 1 when the host had no memory for one (rows.RowsDropped is then set).
// The lines ahead are read with the processor's prefetch instruction where it has one, asked once
// for the pass.
#pragma once

#include <cstdint>

#include "collect/collections.h"
#include "collect/host_tables.h"
#include "contract/export_options.h"

namespace zolt {

int32_t CollectProductsAndStock(const ExportOptions& options, const HostTables& tables,
                                const RunRows& rows);
// The same, the lines ahead read as asked rather than as the processor allows (the tests take
// each way; kPrefetch only on a processor that has it).
int32_t CollectProductsAndStock(const ExportOptions& options, const HostTables& tables,
                                const RunRows& rows, ReadAheadBy readAhead);

}  // namespace zolt

// The sales document scans of families 103 and 811: every document of the options' period, its
// lines through the line filters, into invoice header, customer and invoice line rows. 0 when the
// scan ran to its end.
#pragma once

#include <cstdint>

#include "collect/collections.h"
#include "collect/host_tables.h"
#include "contract/export_options.h"

namespace zolt {

int32_t ScanDocuments103(const ExportOptions& options, const HostTables& tables,
                         const RunRows& rows);
int32_t ScanDocuments811(const ExportOptions& options, const HostTables& tables,
                         const RunRows& rows);

}  // namespace zolt

// The host tables a run reads: each table's handle and its record buffer (where the host puts the
// record a scan or lookup has reached), as the host gave them, in the order in which the export
// object keeps them.
#pragma once

#include <cstdint>

#include "collect/run_log.h"
#include "contract/host_records.h"

namespace zolt {

struct HostTables {
  HostTableHandle* Headers811Table;   // table 44 "Tspr"
  char* Headers811Record;
  HostTableHandle* Lines811Table;     // table 45 "Tspr_dok"
  char* Lines811Record;
  HostTableHandle* Headers103Table;   // table 46
  char* Headers103Record;
  HostTableHandle* Lines103Table;     // table 47
  char* Lines103Record;
  char* CustomersRecord;              // table 35 "k4"
  HostTableHandle* CustomersTable;
  char* CompanyRecord;                // table 59
  HostTableHandle* CompanyTable;
  char* ProductsRecord;               // table 49 "k9"
  HostTableHandle* ProductsTable;
};
static_assert(sizeof(HostTables) == 14 * sizeof(void*), "the host's fields, one word each");

// Opens the seven tables and takes their record buffers; 0 on success. When the host has not
// opened one of them, the user is told (log) and 1 is returned.
int32_t OpenHostTables(HostTables& tables, const RunLog& log);

}  // namespace zolt

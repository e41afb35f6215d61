// The record-size check and its mismatch list (what the start-up diagnostics report).
#pragma once

#include <cstdint>

namespace zolt {

struct TableSizeEntry {
  int32_t expectedSize;   // the size the plug-in was built for
  int32_t hostSize;       // the size the host reports; 0 when it has no such table
  const char* name;
  TableSizeEntry* next;   // following entry of the mismatch list
};

constexpr int kCheckedTableCount = 6;

// The mismatch list as the last record-size check left it, in check order; null when empty.
const TableSizeEntry* RecordSizeMismatches();

// Empties the mismatch list, as it is when the library has just been loaded (for tests that load
// more than one host into one process).
void ForgetRecordSizeMismatches();

}  // namespace zolt

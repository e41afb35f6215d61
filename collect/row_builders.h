// The row builders: one invoice header row and one customer row per exported document, one
// invoice line row per family 811 line or family 103 merge slot. Each returns 0 when a row was
// added (or, for a customer, built again in place) and 1 when none was; a row the host has no
// memory for sets rows.RowsDropped.
#pragma once

#include <cstdint>

#include "collect/collections.h"
#include "collect/finished_lines.h"
#include "collect/rows.h"
#include "contract/host_records.h"

namespace zolt {

// header is the family's header record (Header103Record or Header811Record, family 103 or 811).
int32_t AddInvoiceHeader(const RunRows& rows, const void* header, int32_t family);
// customersRecord is the customer table's record buffer, where the host's lookup puts the
// customer.
int32_t AddCustomer(const RunRows& rows, char* customersRecord, const void* header,
                    int32_t family);
// documentNumber: the header's document number already finished (one copy for all the
// document's lines), or null to take it from the header.
int32_t AddInvoiceLine(const RunRows& rows, const Line811Record* line,
                       const Header811Record* header, int32_t lineNumber,
                       const FinishedText* documentNumber = nullptr);
// documentNumber: the number of the slot's document (its header record's), finished.
int32_t AddMergedInvoiceLine(const RunRows& rows, const LineMergeSlot* slot,
                             const FinishedText& documentNumber);
// The rows of a document's count slots, in their order, as AddMergedInvoiceLine gives each (a
// slot the host has no memory for is left out, and the next is tried): one call a document.
void AddMergedInvoiceLines(const RunRows& rows, const LineMergeSlot* slots, int32_t count,
                           const FinishedText& documentNumber);

}  // namespace zolt

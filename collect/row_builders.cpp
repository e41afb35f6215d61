// The row builders. Every text goes into its row field bounded by the field; the invoice header
// and line rows are kept as their finished lines (collect/finished_lines.h).
#include "collect/row_builders.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "collect/address.h"
#include "collect/finished_lines.h"
#include "collect/text_functions.h"
#include "contract/host_calls.h"
#include "contract/service_arguments.h"

namespace zolt {

namespace {

constexpr int32_t kFamily103 = 103;
constexpr int32_t kFamily811 = 811;
constexpr std::size_t kNipWorkSize = 256;

// Largest number of characters a field of this many bytes holds.
template <std::size_t N>
constexpr int32_t Chars(const char (&)[N]) {
  return static_cast<int32_t>(N - 1);
}

// The header fields the builders read, wherever the family keeps them.
struct HeaderView {
  const char* documentNumber;
  const char* documentNumber2;  // null for family 811
  const char* issueDate;
  const char* seller;
  const char* name;
  const char* address;
  const char* nip;
  int32_t customerNumber;
};

bool ViewHeader(const void* header, int32_t family, HeaderView* view) {
  if (family == kFamily103) {
    const auto* h = static_cast<const Header103Record*>(header);
    *view = {h->DocumentNumber, h->DocumentNumber2, h->IssueDate,      h->Seller,
             h->CustomerName,   h->CustomerAddress, h->CustomerNip,
             h->CustomerNumber1 != 0 ? h->CustomerNumber1 : h->CustomerNumber2};
    return true;
  }
  if (family == kFamily811) {
    const auto* h = static_cast<const Header811Record*>(header);
    *view = {h->DocumentNumber, nullptr,           h->IssueDate,      h->Seller,
             h->CustomerName,   h->CustomerAddress, h->CustomerNip,
             h->CustomerNumber1 != 0 ? h->CustomerNumber1 : h->CustomerNumber2};
    return true;
  }
  return false;
}

}  // namespace

int32_t AddInvoiceHeader(const RunRows& rows, const void* header, int32_t family) {
  auto* record = AppendKeptLine(rows.InvoiceHeaders, kInvoiceHeaderRecord, rows.RowsDropped);
  if (!record) return 1;
  HeaderView h;
  if (!ViewHeader(header, family, &h)) return 1;

  char issueDate[kDateFieldSize];
  FormatExportDate(issueDate, h.issueDate);
  FormInvoiceHeader(record, InvoiceHeaderParts{h.documentNumber, h.customerNumber, issueDate,
                                               h.documentNumber2, h.seller});
  CountKeptLine(rows.InvoiceHeaders, record);
  return 0;
}

int32_t AddCustomer(const RunRows& rows, char* customersRecord, const void* header,
                    int32_t family) {
  HeaderView h;
  if (!ViewHeader(header, family, &h)) return 1;
  // One row per customer number: a later document's row replaces the earlier one, as the sort
  // would keep it.
  bool added = false;
  auto* row = static_cast<CustomerRow*>(DistinctZeroRow(
      rows.Customers, sizeof(CustomerRow), rows.CustomerIndex,
      static_cast<uint32_t>(h.customerNumber), &added, rows.RowsDropped));
  if (!row) return 1;

  *HostCustomerKey() = h.customerNumber;
  // A customer the host does not know reads as empty, so the document's own texts are used.
  if (HostReadCustomer(kKeyedRecord) == 0) std::memset(customersRecord, 0, sizeof(zolt::CustomerRecord));
  const auto* customer = reinterpret_cast<const zolt::CustomerRecord*>(customersRecord);

  // Copied and quoted in one step: what a copy and then QuoteForCsv would leave.
  CopyQuoted(row->Name, sizeof row->Name, customer->Name[0] != 0 ? customer->Name : h.name,
             Chars(row->Name));

  FormatPadded(row->CustomerId, sizeof row->CustomerId, h.customerNumber, 6);

  // The address as the row's field would hold it (its first 100 characters), split where it
  // stands unless it has to be cut; the field then gets the street part.
  const char* address = customer->Address[0] != 0 ? customer->Address : h.address;
  constexpr std::size_t kAddressChars = sizeof row->Address - 1;
  const std::size_t addressLength = strnlen(address, kAddressChars);
  char cutAddress[sizeof row->Address];
  if (addressLength == kAddressChars) {
    std::memcpy(cutAddress, address, addressLength);
    cutAddress[addressLength] = 0;
    address = cutAddress;
  }
  char street[kStreetWorkSize];
  SplitAddress(address, addressLength, street, row->PostalCode, row->City);
  CopyQuoted(row->Address, sizeof row->Address, street, Chars(row->Address));

  row->CustomerNumber = h.customerNumber;
  StripHyphens(row->Nip, customer->Nip[0] != 0 ? customer->Nip : h.nip, sizeof row->Nip,
               kNipWorkSize - 1);

  QuoteForCsv(row->City, sizeof row->City);

  HostTextFix(row->Name);
  HostTextFix(row->Address);
  HostTextFix(row->City);
  HostTextFix(row->Nip);
  if (added) ++rows.Customers.Count;
  return 0;
}

int32_t AddInvoiceLine(const RunRows& rows, const Line811Record* line,
                       const Header811Record* header, int32_t lineNumber,
                       const FinishedText* documentNumber) {
  auto* record = AppendKeptLine(rows.InvoiceLines, kInvoiceLineRecord, rows.RowsDropped);
  if (!record) return 1;
  const double value = (header->ValueMode & 1) ? line->Value1 : line->Value2;
  FormInvoiceLine(record,
                  InvoiceLineParts{lineNumber,
                                   documentNumber ? documentNumber->Text : header->DocumentNumber,
                                   documentNumber ? documentNumber->Length : -1, line->Warehouse,
                                   line->Product, line->Quantity, value / 10000.0, line->Unit, -1});
  CountKeptLine(rows.InvoiceLines, record);
  return 0;
}

namespace {

// One merge slot's row; false when the host had no memory for it.
[[gnu::always_inline]] inline bool AddSlotLine(const RunRows& rows, const LineMergeSlot& slot,
                                               const FinishedText& documentNumber) {
  auto* record = AppendKeptLine(rows.InvoiceLines, kInvoiceLineRecord, rows.RowsDropped);
  if (!record) return false;
  static_assert(offsetof(LineMergeSlot, Unit) + kFinishedTextRoom <= sizeof(LineMergeSlot),
                "whole words of the unit are read within the slot");
  FormInvoiceLine(record, InvoiceLineParts{slot.LineNumber, documentNumber.Text,
                                           documentNumber.Length, slot.Warehouse, slot.Product,
                                           slot.Quantity, slot.Value / 10000.0, slot.Unit,
                                           slot.UnitLength});
  CountKeptLine(rows.InvoiceLines, record);
  return true;
}

}  // namespace

int32_t AddMergedInvoiceLine(const RunRows& rows, const LineMergeSlot* slot,
                             const FinishedText& documentNumber) {
  return AddSlotLine(rows, *slot, documentNumber) ? 0 : 1;
}

void AddMergedInvoiceLines(const RunRows& rows, const LineMergeSlot* slots, int32_t count,
                           const FinishedText& documentNumber) {
  for (int32_t i = 0; i < count; ++i) AddSlotLine(rows, slots[i], documentNumber);
}

}  // namespace zolt

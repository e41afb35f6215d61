// The fixed-width rows the export collects. Every text field holds finished text (formatted,
// bounded, quotes doubled where the file wants it), so the writer only places the fields between
// quotes and separators. A new row is all zero bytes before it is filled.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zolt {

#pragma pack(push, 1)

// One exported document (FAKT_NAG.TXT).
struct InvoiceHeaderRow {
  char DocumentNumber[51];
  char CustomerId[21];        // "%06d" of the customer number
  char IssueDate[11];         // export date form
  char DocumentNumber2[51];   // family 103 only
  char Seller[59];
};
static_assert(sizeof(InvoiceHeaderRow) == 193, "");

// One customer per exported document (ODBIORCY.TXT), made distinct later.
struct CustomerRow {
  char CustomerId[21];        // "%06d"; the sort key
  char Name[256];
  char Address[101];          // street part
  char City[51];
  char PostalCode[11];
  char Nip[51];
  int32_t CustomerNumber;     // duplicates share it
};
static_assert(sizeof(CustomerRow) == 495, "");
static_assert(offsetof(CustomerRow, CustomerNumber) == 491, "");

// One family 811 line or one merged family 103 line (FAKT_POZ.TXT).
struct InvoiceLineRow {
  char LineNumber[21];        // "%04d"
  char DocumentNumber[51];
  char ProductId[51];         // "%03d%06d" of warehouse and product
  char Quantity[21];          // three decimals
  char Value[21];             // two decimals
  char Unit[51];
  int16_t Product;
  int16_t Warehouse;
};
static_assert(sizeof(InvoiceLineRow) == 220, "");

// Stock of one product in one warehouse on the period's last day (STANY.TXT).
struct StockRow {
  char StockDate[11];
  char ProductId[51];         // the sort key
  char Stock[21];
  char Unit[51];
  char WarehouseSymbol[51];   // always empty
  int16_t Product;
  int16_t Warehouse;
};
static_assert(sizeof(StockRow) == 189, "");
static_assert(offsetof(StockRow, ProductId) == 11, "");

// One product in one warehouse (PRODUKTY.TXT).
struct ProductRow {
  char ProductId[51];         // the sort key
  char Name[101];
  char Ean[15];
  int16_t Product;
  int16_t Warehouse;
};
static_assert(sizeof(ProductRow) == 171, "");

// Work record of the family 103 scan: one line, or several merged lines, of one document.
struct LineMergeSlot {
  char LineNumber[21];        // "%04d" of the line that opened the slot
  char DocumentNumber[51];
  char ProductId[51];
  int32_t Quantity;           // sum, thousandths of a unit
  double Value;               // sum, ten-thousandths of the currency unit
  char Unit[51];
  int16_t Product;
  int16_t Warehouse;
  int16_t Pairing;
};
static_assert(sizeof(LineMergeSlot) == 192, "");

#pragma pack(pop)

}  // namespace zolt

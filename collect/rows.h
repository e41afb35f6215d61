// The fixed-width rows the export collects. Every text field holds finished text (formatted,
// bounded, quotes doubled where the file wants it), so the writer only places the fields between
// quotes and separators. A new row is all zero bytes before it is filled. The invoice header and
// line rows are kept as their finished lines instead (collect/finished_lines.h).
#pragma once

#include <cstddef>
#include <cstdint>

namespace zolt {

#pragma pack(push, 1)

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

// Work record of the family 103 scan: one line, or several merged lines, of one document, until
// the document is done and the slot becomes its finished line (the document number is the
// document's own, read then from its header).
struct LineMergeSlot {
  // The first line's unit, control bytes as blanks, unterminated; first, so that whole words of
  // it can be read up to the next multiple of four.
  char Unit[50];
  uint8_t UnitLength;
  int16_t Product;
  int16_t Warehouse;
  int16_t Pairing;
  int32_t LineNumber;         // of the line that opened the slot
  int32_t Quantity;           // sum, thousandths of a unit
  double Value;               // sum, ten-thousandths of the currency unit
};
static_assert(sizeof(LineMergeSlot) == 73, "");

#pragma pack(pop)

}  // namespace zolt

// Fuzz target for the document scans, the row builders, the product and stock collection and the
// sorting, fed with host records of arbitrary bytes: texts without terminators, extreme numbers,
// warehouse and group numbers out of every range. The host's scans, customer and product lookups
// are replaced for the length of one input: each record they hand over is copied from the input
// straight into the host's record buffer.
//
// Input: a sequence of steps. Each fetch (the next header or line of a scan, a customer or a
// product lookup) takes one control byte and then the record's bytes (zero when the input has
// ended). A scan step's control byte 0xF0 or above ends that scan; bit 0 set makes the line pass
// the filters (product, flag, quantity, warehouse, group in range), so that rows are built; a
// lookup's bit 0 says found.
//
// Properties: every text field of every row is terminated within its field; quote-doubled fields
// hold only doubled quotes; identifiers are the numbers the row carries; number fields are empty
// or a number; every data line fits its buffer whole; the three sorted collections are in order
// and free of duplicates; every block is given back.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "collect/rows.h"
#include "collect/sort.h"
#include "contract/host_calls.h"
#include "contract/host_records.h"
#include "export/export_object.h"
#include "files/export_formats.h"
#include "host/torvel/control.h"
#include "tests/fuzz/fuzz_targets.h"
#include "tests/unit/slot_override.h"

namespace zolt::fuzz {

namespace {

using zolt::testing::SlotOverride;

class Input {
 public:
  Input(const uint8_t* data, std::size_t size) : data_(data), left_(size) {}
  bool Empty() const { return left_ == 0; }
  uint8_t Byte() {
    if (left_ == 0) return 0;
    --left_;
    return *data_++;
  }
  void Fill(void* destination, std::size_t size) {
    const std::size_t n = size < left_ ? size : left_;
    std::memcpy(destination, data_, n);
    std::memset(static_cast<char*>(destination) + n, 0, size - n);
    data_ += n;
    left_ -= n;
  }

 private:
  const uint8_t* data_;
  std::size_t left_;
};

Input* g_input = nullptr;
CExportZOLT* g_exporter = nullptr;

template <typename Line>
void MakeAccepted(Line& line) {
  line.Product = static_cast<int16_t>(line.Product == 0 ? 1 : line.Product);
  line.Flags &= 0xFE;
  if (line.Quantity == 0) line.Quantity = 1;
  line.Warehouse = static_cast<int16_t>(std::abs(line.Warehouse % kWarehouseEntries));
  line.Group = static_cast<int16_t>(std::abs(line.Group % kGroupEntries));
}

// The cursor's storage keeps the table its scan is on.
int32_t ZOLT_CDECL FakeQueryOpen(void* cursor, HostTable* table, int32_t, void*, int32_t, int32_t) {
  std::memcpy(cursor, &table, sizeof table);
  return 1;
}

int32_t ZOLT_CDECL FakeQueryNext(void* cursor) {
  HostTable* table;
  std::memcpy(&table, cursor, sizeof table);
  if (g_input->Empty()) return 0;
  const uint8_t control = g_input->Byte();
  if (control >= 0xF0) return 0;
  const auto* handle = reinterpret_cast<const HostTableHandle*>(table);
  const CExportZOLT& e = *g_exporter;
  if (handle == e.Tables.Headers103Table) {
    g_input->Fill(e.Tables.Headers103Record, sizeof(Header103Record));
  } else if (handle == e.Tables.Headers811Table) {
    g_input->Fill(e.Tables.Headers811Record, sizeof(Header811Record));
  } else if (handle == e.Tables.Lines103Table) {
    auto& line = *reinterpret_cast<Line103Record*>(e.Tables.Lines103Record);
    g_input->Fill(&line, sizeof line);
    if (control & 1) MakeAccepted(line);
  } else if (handle == e.Tables.Lines811Table) {
    auto& line = *reinterpret_cast<Line811Record*>(e.Tables.Lines811Record);
    g_input->Fill(&line, sizeof line);
    if (control & 1) MakeAccepted(line);
  } else {
    return 0;
  }
  return 1;
}

void ZOLT_CDECL FakeQueryEnd(void*) {}

int32_t ZOLT_CDECL FakeReadCustomer(int32_t) {
  if ((g_input->Byte() & 1) == 0) return 0;
  g_input->Fill(g_exporter->Tables.CustomersRecord, sizeof(CustomerRecord));
  return 1;
}

int32_t ZOLT_CDECL FakeReadProduct(int32_t, int32_t) {
  if ((g_input->Byte() & 1) == 0) return 0;
  g_input->Fill(g_exporter->Tables.ProductsRecord, sizeof(ProductRecord));
  return 1;
}

// ---- properties ---------------------------------------------------------------------------------

template <std::size_t N>
bool Terminated(const char (&field)[N]) {
  return std::memchr(field, 0, N) != nullptr;
}

bool QuotesDoubled(const char* text) {
  std::size_t run = 0;
  for (const char* c = text;; ++c) {
    if (*c == '"') {
      ++run;
      continue;
    }
    if (run % 2 != 0) return false;
    run = 0;
    if (*c == 0) return true;
  }
}

bool IsNumberOrEmpty(const char* text) {
  if (text[0] == 0) return true;
  char* end = nullptr;
  std::strtod(text, &end);
  return end != text && *end == 0;
}

bool IsProductId(const char* text, int16_t warehouse, int16_t product) {
  char expected[64];
  std::snprintf(expected, sizeof expected, "%03d%06d", warehouse, product);
  return std::strcmp(text, expected) == 0;
}

bool IsExportDateOrEmpty(const char* t) {
  if (t[0] == 0) return true;
  auto digits = [&](int from, int n) {
    for (int i = from; i < from + n; ++i)
      if (t[i] < '0' || t[i] > '9') return false;
    return true;
  };
  return std::strlen(t) == 10 && digits(0, 2) && t[2] == '-' && digits(3, 2) && t[5] == '-' &&
         digits(6, 4);
}

bool CollectionSound(const RecArray& r) {
  return r.Count >= 0 && r.Count <= r.Capacity && (r.Rows == nullptr) == (r.Capacity == 0);
}

const char* CheckLines(const RecArray& rows, const ExportFileFormat& format) {
  char line[kExportLineSize];
  for (int32_t i = 0; i < rows.Count; ++i) {
    std::memset(line, 0x55, sizeof line);
    format.FormLine(line, RowAt(rows, i, format.RowWidth));
    const void* end = std::memchr(line, 0, sizeof line);
    if (!end) return "a data line not terminated within its buffer";
    const std::size_t n = static_cast<const char*>(end) - line;
    if (n == 0 || line[n - 1] != '\n') return "a data line cut short";
  }
  return nullptr;
}

template <typename Row, typename Same>
const char* CheckSorted(const RecArray& rows, int (*compare)(const void*, const void*), Same same) {
  for (int32_t i = 0; i + 1 < rows.Count; ++i) {
    const Row& a = RowAt<Row>(rows, i);
    const Row& b = RowAt<Row>(rows, i + 1);
    if (compare(&a, &b) > 0) return "a sorted collection out of order";
    if (same(a, b)) return "a duplicate left after de-duplication";
  }
  return nullptr;
}

const char* CheckRows(const CExportZOLT& e) {
  for (const RecArray* r : {&e.InvoiceHeaders, &e.InvoiceLines, &e.Customers, &e.Stock, &e.Products})
    if (!CollectionSound(*r)) return "a collection whose count, capacity and rows disagree";

  for (int32_t i = 0; i < e.InvoiceHeaders.Count; ++i) {
    const auto& r = RowAt<InvoiceHeaderRow>(e.InvoiceHeaders, i);
    if (!Terminated(r.DocumentNumber) || !Terminated(r.CustomerId) || !Terminated(r.IssueDate) ||
        !Terminated(r.DocumentNumber2) || !Terminated(r.Seller))
      return "an invoice header field not terminated within its field";
    if (std::strlen(r.DocumentNumber) > 50 || std::strlen(r.Seller) > 50)
      return "an invoice header text longer than 50 characters";
    if (!IsExportDateOrEmpty(r.IssueDate)) return "an issue date that is not DD-MM-YYYY";
  }
  for (int32_t i = 0; i < e.Customers.Count; ++i) {
    const auto& r = RowAt<CustomerRow>(e.Customers, i);
    if (!Terminated(r.CustomerId) || !Terminated(r.Name) || !Terminated(r.Address) ||
        !Terminated(r.City) || !Terminated(r.PostalCode) || !Terminated(r.Nip))
      return "a customer field not terminated within its field";
    char id[32];
    std::snprintf(id, sizeof id, "%06d", r.CustomerNumber);
    if (std::strcmp(id, r.CustomerId) != 0) return "a customer identifier that is not its number";
    if (!QuotesDoubled(r.Name) || !QuotesDoubled(r.Address) || !QuotesDoubled(r.City))
      return "a customer text with a quote that is not doubled";
    if (std::strchr(r.Nip, '-')) return "a NIP with a hyphen";
  }
  for (int32_t i = 0; i < e.InvoiceLines.Count; ++i) {
    const auto& r = RowAt<InvoiceLineRow>(e.InvoiceLines, i);
    if (!Terminated(r.LineNumber) || !Terminated(r.DocumentNumber) || !Terminated(r.ProductId) ||
        !Terminated(r.Quantity) || !Terminated(r.Value) || !Terminated(r.Unit))
      return "an invoice line field not terminated within its field";
    if (!IsProductId(r.ProductId, r.Warehouse, r.Product))
      return "an invoice line's product identifier that is not its numbers";
    if (!IsNumberOrEmpty(r.Quantity) || !IsNumberOrEmpty(r.Value))
      return "an invoice line number field that is not a number";
    if (r.Warehouse < 0 || r.Warehouse >= kWarehouseEntries)
      return "an invoice line from a warehouse outside the selection";
  }
  for (int32_t i = 0; i < e.Stock.Count; ++i) {
    const auto& r = RowAt<StockRow>(e.Stock, i);
    if (!Terminated(r.StockDate) || !Terminated(r.ProductId) || !Terminated(r.Stock) ||
        !Terminated(r.Unit) || !Terminated(r.WarehouseSymbol))
      return "a stock field not terminated within its field";
    if (!IsProductId(r.ProductId, r.Warehouse, r.Product))
      return "a stock row's product identifier that is not its numbers";
    if (!IsNumberOrEmpty(r.Stock)) return "a stock quantity that is not a number";
    if (r.WarehouseSymbol[0] != 0) return "a warehouse symbol that is not empty";
  }
  for (int32_t i = 0; i < e.Products.Count; ++i) {
    const auto& r = RowAt<ProductRow>(e.Products, i);
    if (!Terminated(r.ProductId) || !Terminated(r.Name) || !Terminated(r.Ean))
      return "a product field not terminated within its field";
    if (!IsProductId(r.ProductId, r.Warehouse, r.Product))
      return "a product row's identifier that is not its numbers";
    if (!QuotesDoubled(r.Name) || !QuotesDoubled(r.Ean))
      return "a product text with a quote that is not doubled";
  }

  auto sameProduct = [](const auto& a, const auto& b) {
    return a.Product == b.Product && a.Warehouse == b.Warehouse;
  };
  if (const char* p = CheckSorted<StockRow>(e.Stock, CompareStockRows, sameProduct)) return p;
  if (const char* p = CheckSorted<ProductRow>(e.Products, CompareRowKeys, sameProduct)) return p;
  if (const char* p = CheckSorted<CustomerRow>(
          e.Customers, CompareRowKeys,
          [](const CustomerRow& a, const CustomerRow& b) { return a.CustomerNumber == b.CustomerNumber; }))
    return p;

  const struct {
    const RecArray* rows;
    const ExportFileFormat* format;
  } files[] = {{&e.Products, &kProductsFile},         {&e.Customers, &kCustomersFile},
               {&e.InvoiceHeaders, &kInvoiceHeadersFile}, {&e.InvoiceLines, &kInvoiceLinesFile},
               {&e.Stock, &kStockFile}};
  for (const auto& f : files)
    if (const char* p = CheckLines(*f.rows, *f.format)) return p;
  return nullptr;
}

int32_t LiveBlocks() {
  TorvelStats stats{};
  TorvelGetStats(&stats);
  return stats.liveBlocks;
}

}  // namespace

const char* RowBuildersEntry(const uint8_t* data, std::size_t size) {
  Input input(data, size);
  g_input = &input;
  const int32_t liveBefore = LiveBlocks();
  const char* problem = nullptr;
  {
    CExportZOLT exporter(0);
    g_exporter = &exporter;
    if (exporter.OpenHostTables() != 0) return "the host's tables did not open";
    // Every day, every warehouse and every group take part, so that the filters that remain are
    // the ones the records themselves decide.
    std::memcpy(exporter.Options.DateTo, "99991231", 9);
    for (uint16_t& w : exporter.Options.WarehouseSelection) w = 1;
    for (uint16_t& g : exporter.Options.GroupSelection) g = 1;
    {
      SlotOverride open(kSlot_HostQueryOpen, reinterpret_cast<void*>(&FakeQueryOpen));
      SlotOverride next(kSlot_HostQueryNext, reinterpret_cast<void*>(&FakeQueryNext));
      SlotOverride close(kSlot_HostQueryClose, reinterpret_cast<void*>(&FakeQueryEnd));
      SlotOverride destroy(kSlot_HostQueryDestroy, reinterpret_cast<void*>(&FakeQueryEnd));
      SlotOverride customer(kSlot_HostReadCustomer, reinterpret_cast<void*>(&FakeReadCustomer));
      SlotOverride product(kSlot_HostReadProduct, reinterpret_cast<void*>(&FakeReadProduct));
      exporter.ScanDocuments103();
      exporter.ScanDocuments811();
      exporter.CollectProductsAndStock();
    }
    exporter.SortAndDeduplicate();
    problem = CheckRows(exporter);
    g_exporter = nullptr;
  }
  g_input = nullptr;
  if (!problem && LiveBlocks() != liveBefore) problem = "blocks not given back";
  return problem;
}

}  // namespace zolt::fuzz

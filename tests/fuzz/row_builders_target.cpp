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

#include "collect/finished_lines.h"
#include "collect/line_text.h"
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
// A collection of kept lines: its blocks hold at least 50 lines each, short lines many more.
bool KeptCollectionSound(const RecArray& r) {
  return r.Count >= 0 && r.Capacity % kRowsPerGrowth == 0 && (r.Count == 0 || r.Capacity > 0) &&
         (r.Rows == nullptr) == (r.Capacity == 0);
}

// Whether text at at is "...": the characters up to the next quote, a separator after it.
bool QuotedDigits(const std::string& line, std::size_t& at, std::string* digits) {
  const std::size_t end = line.find('"', at);
  if (end == std::string::npos) return false;
  *digits = line.substr(at, end - at);
  at = end + 1;
  return true;
}

// The columns after the document number of a kept line, for a document number of d characters
// (a host text may hold "\";\"", so every length a document number can have is tried).
bool InvoiceLineAfterDocument(const std::string& line, std::size_t at, const KeptLineHead& head) {
  if (line.compare(at, 3, "\";\"") != 0) return false;
  at += 3;
  std::string id;
  if (!QuotedDigits(line, at, &id)) return false;
  char expected[64];
  std::snprintf(expected, sizeof expected, "%03d%06d", head.Warehouse, head.Product);
  if (id != expected || line.compare(at, 1, ";") != 0) return false;
  ++at;
  const std::size_t q = line.find(';', at);
  if (q == std::string::npos) return false;
  const std::size_t v = line.find(';', q + 1);
  if (v == std::string::npos) return false;
  const std::string quantity = line.substr(at, q - at), value = line.substr(q + 1, v - q - 1);
  return IsNumberOrEmpty(quantity.c_str()) && IsNumberOrEmpty(value.c_str()) &&
         (value.empty() == (head.EmptyValueDocument != 0));
}

const char* InvoiceLineSound(const std::string& line, const KeptLineHead& head) {
  if (head.Warehouse < 0 || head.Warehouse >= kWarehouseEntries)
    return "an invoice line from a warehouse outside the selection";
  std::size_t at = 0;
  std::string number;
  if (line.compare(0, 1, "\"") != 0 || !QuotedDigits(line, ++at, &number) || number.size() < 4 ||
      number.find_first_not_of("0123456789") != std::string::npos ||
      line.compare(at, 2, ";\"") != 0)
    return "an invoice line that does not begin with its quoted line number";
  at += 2;
  if (head.EmptyValueDocument != 0) {
    std::size_t length = 0;
    if (EmptyValueDocumentOf(&head, &length) != KeptLineText(&head) + at)
      return "an invoice line whose left-out value names no document";
  }
  for (std::size_t d = 0; d <= 50 && at + d <= line.size(); ++d)
    if (InvoiceLineAfterDocument(line, at + d, head)) return nullptr;
  return "an invoice line whose identifier or numbers are not its own";
}

const char* HeaderLineSound(const std::string& line, const KeptLineHead&) {
  // "document";"customer";"date";...: the customer identifier is digits (or a sign), the date
  // DD-MM-YYYY or empty, whatever the document number holds.
  for (std::size_t d = 0; d <= 50 && 1 + d < line.size(); ++d) {
    std::size_t at = 1 + d;
    std::string customer, date;
    if (line.compare(at, 3, "\";\"") != 0) continue;
    at += 3;
    if (!QuotedDigits(line, at, &customer) || line.compare(at, 2, ";\"") != 0) continue;
    at += 2;
    if (customer.empty() || customer.find_first_not_of("-0123456789") != std::string::npos)
      continue;
    if (!QuotedDigits(line, at, &date) || line.compare(at, 2, ";\"") != 0) continue;
    if (IsExportDateOrEmpty(date.c_str())) return nullptr;
  }
  return "an invoice header line without its customer identifier and issue date";
}

// Every kept line: its length is its text's and within the longest, it ends in its one line
// feed and holds no other control byte, and its columns are sound.
const char* CheckKeptLines(const RecArray& lines, std::size_t longest,
                           const char* (*sound)(const std::string&, const KeptLineHead&)) {
  KeptLines kept(lines);
  for (int32_t i = 0; i < lines.Count; ++i) {
    const KeptLineHead* head = kept.Next();
    if (head == nullptr) return "a collection of kept lines holding fewer lines than it counts";
    const char* text = KeptLineText(head);
    if (head->Length == 0 || head->Length > longest || std::strlen(text) != head->Length)
      return "a kept line whose length is not its text's";
    if (text[head->Length - 1] != '\n') return "a kept line cut short";
    for (std::size_t k = 0; k + 1 < head->Length; ++k)
      if (IsControlByte(text[k])) return "a kept line with a control byte";
    if (const char* p = sound(std::string(text, head->Length), *head)) return p;
  }
  if (kept.Next() != nullptr) return "a collection of kept lines holding more lines than it counts";
  return nullptr;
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
  for (const RecArray* r : {&e.Customers, &e.Stock, &e.Products})
    if (!CollectionSound(*r)) return "a collection whose count, capacity and rows disagree";
  for (const RecArray* r : {&e.InvoiceHeaders, &e.InvoiceLines})
    if (!KeptCollectionSound(*r)) return "a collection whose count, capacity and blocks disagree";

  if (const char* p = CheckKeptLines(e.InvoiceHeaders, kLongestInvoiceHeaderLine, HeaderLineSound))
    return p;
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
  if (const char* p = CheckKeptLines(e.InvoiceLines, kLongestInvoiceLine, InvoiceLineSound))
    return p;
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
  } files[] = {{&e.Products, &kProductsFile}, {&e.Customers, &kCustomersFile},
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

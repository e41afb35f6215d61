// One stock row and one product row per product and warehouse, from the host's product record of
// the line's product in the line's warehouse. Every line is looked up (the host may answer
// differently each time); the rows of a product already collected are built again in place, so
// that the last line's record stays, as the sort would keep it. A row pair is built only from the
// bytes of the record its builders read (and whether the host knew the product): each pair keeps
// those bytes beside it, and an answer with the same bytes leaves the rows as they are, which is
// what building them again would give.
#include "collect/products.h"

#include <cstddef>
#include <cstring>

#include "collect/rows.h"
#include "collect/text_functions.h"
#include "contract/host_calls.h"
#include "contract/host_records.h"
#include "contract/mazovia.h"
#include "contract/service_arguments.h"

namespace zolt {

namespace {

inline constexpr auto kUnknownProduct = mazovia::Encode("Nieznany towar");
inline constexpr char kUnknownStock[] = "0.0";

// The key of the stock and product rows of a line: its product and warehouse numbers.
uint32_t KeyOf(const KeptLineHead& line) {
  return static_cast<uint32_t>(static_cast<uint16_t>(line.Product)) << 16 |
         static_cast<uint16_t>(line.Warehouse);
}

// How many characters of each record field the rows take.
constexpr int32_t kNameChars = 100;
constexpr int32_t kEanChars = 14;
constexpr int32_t kUnitChars = 50;
// The record's bytes the rows are built from: from the name to the last the unit's copy can
// read (the unit is read up to 50 characters, past its own field, until a zero byte).
constexpr std::size_t kSourceBegin = offsetof(ProductRecord, Name);
constexpr std::size_t kSourceEnd = offsetof(ProductRecord, Unit) + kUnitChars;
static_assert(offsetof(ProductRecord, Name) + kNameChars <= kSourceEnd, "");
static_assert(offsetof(ProductRecord, Ean) + kEanChars <= kSourceEnd, "");
static_assert(offsetof(ProductRecord, Stock) + sizeof(int32_t) <= kSourceEnd, "");
static_assert(kSourceEnd <= sizeof(ProductRecord), "");

// What a product row's pair was last built from; kept in the product collection's side areas.
// Only the bytes the builders read can change the rows: the name up to its terminator (or its
// first kNameChars), and from the EAN code to the stock or to the end of what the unit's copy
// reads, whichever lies further. Those are what an answer is compared in; the name's bytes
// behind its terminator, and the rest of the unit's reach behind its terminator, are not.
struct BuiltFrom {
  uint8_t Known;
  uint8_t NameBytes;   // of the name, from its first character
  uint8_t TailBytes;   // from the EAN code's first character
  char Record[kSourceEnd - kSourceBegin];
};
constexpr std::size_t kTailBegin = offsetof(ProductRecord, Ean);
constexpr std::size_t kTailLeast = offsetof(ProductRecord, Stock) + sizeof(int32_t) - kTailBegin;
static_assert(kTailBegin > kSourceBegin && kSourceEnd - kTailBegin <= 255, "");
static_assert(offsetof(ProductRecord, Ean) + kEanChars <= offsetof(ProductRecord, Unit), "");
static_assert(offsetof(ProductRecord, Name) + kNameChars <= kTailBegin, "");

const char* SourceOf(const ProductRecord* record) {
  return reinterpret_cast<const char*>(record) + kSourceBegin;
}

// How many of a text's first maximum bytes a copy of at most maximum characters reads: its
// characters and, when it ends before maximum, its terminator.
std::size_t BytesRead(const char* text, std::size_t maximum) {
  std::size_t n = 0;
  while (n < maximum && text[n] != 0) ++n;
  return n < maximum ? n + 1 : n;
}

// Whether the host's answer is the one the pair was last built from.
bool SameAnswer(const BuiltFrom& built, bool known, const ProductRecord* record) {
  if (built.Known != uint8_t(known)) return false;
  if (!known) return true;
  const char* source = SourceOf(record);
  constexpr std::size_t tail = kTailBegin - kSourceBegin;
  return std::memcmp(built.Record + tail, source + tail, built.TailBytes) == 0 &&
         std::memcmp(built.Record, source, built.NameBytes) == 0;
}

void Remember(BuiltFrom& built, bool known, const ProductRecord* record) {
  built.Known = uint8_t(known);
  if (!known) return;
  std::memcpy(built.Record, SourceOf(record), sizeof built.Record);
  built.NameBytes = static_cast<uint8_t>(BytesRead(record->Name, kNameChars));
  const std::size_t unitEnd =
      offsetof(ProductRecord, Unit) + BytesRead(record->Unit, kUnitChars) - kTailBegin;
  built.TailBytes = static_cast<uint8_t>(unitEnd > kTailLeast ? unitEnd : kTailLeast);
}

}  // namespace

int32_t CollectProductsAndStock(const ExportOptions& options, const HostTables& tables,
                                const RunRows& rows) {
  const auto* record = reinterpret_cast<const ProductRecord*>(tables.ProductsRecord);
  // Every stock row carries the period's last day: formatted once for all of them.
  char stockDate[kDateFieldSize];
  FormatExportDate(stockDate, options.DateTo);
  // The lines' keys in line order; the second reader runs ahead for the warming.
  KeptLines lines(rows.InvoiceLines);
  KeptLines ahead(rows.InvoiceLines);
  // Where the warmed keys' rows stood, so that each key is looked up once.
  int32_t warmedPositions[kWarmedKeys];
  for (int32_t i = 0; i < rows.InvoiceLines.Count; ++i) {
    if (i % kWarmedKeys == 0) {
      uint32_t keys[kWarmedKeys];
      int32_t n = 0;
      for (; n < kWarmedKeys && i + n < rows.InvoiceLines.Count; ++n)
        keys[n] = KeyOf(*ahead.Next());
      WarmSideAreas(rows.Products, sizeof(ProductRow), sizeof(BuiltFrom), rows.ProductIndex,
                    keys, n, warmedPositions);
    }
    const KeptLineHead& line = *lines.Next();
    *HostProductKey() = line.Product;
    *HostWarehouseKey() = line.Warehouse;
    const bool known = HostReadProduct(kKeyedRecord, 0) != 0;

    const DistinctRowPair pair = DistinctRows(rows.Stock, sizeof(StockRow), rows.Products,
                                              sizeof(ProductRow), rows.ProductIndex, KeyOf(line),
                                              rows.RowsDropped, sizeof(BuiltFrom),
                                              warmedPositions[i % kWarmedKeys]);
    if (!pair.first) return 1;
    if (pair.second) {
      auto& built = *static_cast<BuiltFrom*>(pair.secondSide);
      if (!pair.firstAdded && !pair.secondAdded && SameAnswer(built, known, record)) continue;
      Remember(built, known, record);
    }
    // A row that stands for the key already has the key's identifier, numbers and empty
    // warehouse symbol; only the fields taken from the record are cleared and built again.
    auto* stock = static_cast<StockRow*>(pair.first);
    if (pair.firstAdded) {
      FormatProductId(stock->ProductId, sizeof stock->ProductId, line.Warehouse, line.Product);
      stock->Product = line.Product;
      stock->Warehouse = line.Warehouse;
    } else {
      std::memset(stock->Stock, 0, sizeof stock->Stock);
      std::memset(stock->Unit, 0, sizeof stock->Unit);
    }
    std::memcpy(stock->StockDate, stockDate, sizeof stockDate);
    if (known) {
      CopyText(stock->Unit, record->Unit, kUnitChars);
      FormatThousandths(stock->Stock, record->Stock);
    } else {
      CopyText(stock->Unit, kUnknownProduct.c_str(), 50);
      CopyText(stock->Stock, kUnknownStock, 20);
    }
    if (pair.firstAdded) ++rows.Stock.Count;

    if (!pair.second) return 1;
    auto* product = static_cast<ProductRow*>(pair.second);
    if (pair.secondAdded) {
      std::memcpy(product->ProductId, stock->ProductId, sizeof product->ProductId);
      QuoteForCsv(product->ProductId, sizeof product->ProductId);
      product->Product = line.Product;
      product->Warehouse = line.Warehouse;
    } else {
      std::memset(product->Name, 0, sizeof product->Name);
      std::memset(product->Ean, 0, sizeof product->Ean);
    }
    CopyQuoted(product->Name, sizeof product->Name, known ? record->Name : kUnknownProduct.c_str(),
               kNameChars);
    CopyQuoted(product->Ean, sizeof product->Ean, known ? record->Ean : kUnknownProduct.c_str(),
               kEanChars);
    if (pair.secondAdded) ++rows.Products.Count;
  }
  return 0;
}

}  // namespace zolt

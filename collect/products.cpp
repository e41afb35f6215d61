// One stock row and one product row per product and warehouse, from the host's product record of
// the line's product in the line's warehouse. Every line is looked up (the host may answer
// differently each time); the rows of a product already collected are built again in place, so
// that the last line's record stays, as the sort would keep it.
#include "collect/products.h"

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
uint32_t KeyOf(const InvoiceLineRow& line) {
  return static_cast<uint32_t>(static_cast<uint16_t>(line.Product)) << 16 |
         static_cast<uint16_t>(line.Warehouse);
}

}  // namespace

int32_t CollectProductsAndStock(const ExportOptions& options, const HostTables& tables,
                                const RunRows& rows) {
  const auto* record = reinterpret_cast<const ProductRecord*>(tables.ProductsRecord);
  // Every stock row carries the period's last day: formatted once for all of them.
  char stockDate[kDateFieldSize];
  FormatExportDate(stockDate, options.DateTo);
  for (int32_t i = 0; i < rows.InvoiceLines.Count; ++i) {
    if (i % kWarmedKeys == 0) {
      uint32_t keys[kWarmedKeys];
      int32_t n = 0;
      for (; n < kWarmedKeys && i + n < rows.InvoiceLines.Count; ++n)
        keys[n] = KeyOf(RowAt<InvoiceLineRow>(rows.InvoiceLines, i + n));
      WarmDistinctRows(rows.Stock, sizeof(StockRow), rows.Products, sizeof(ProductRow),
                       rows.ProductIndex, keys, n);
    }
    const auto& line = RowAt<InvoiceLineRow>(rows.InvoiceLines, i);
    *HostProductKey() = line.Product;
    *HostWarehouseKey() = line.Warehouse;
    const bool known = HostReadProduct(kKeyedRecord, 0) != 0;

    const DistinctRowPair pair = DistinctRows(rows.Stock, sizeof(StockRow), rows.Products,
                                              sizeof(ProductRow), rows.ProductIndex, KeyOf(line),
                                              rows.RowsDropped);
    if (!pair.first) return 1;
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
      CopyText(stock->Unit, record->Unit, 50);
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
               100);
    CopyQuoted(product->Ean, sizeof product->Ean, known ? record->Ean : kUnknownProduct.c_str(), 14);
    if (pair.secondAdded) ++rows.Products.Count;
  }
  return 0;
}

}  // namespace zolt

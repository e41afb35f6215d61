// Products and stock: one stock row and one product row per invoice line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "collect/finished_lines.h"
#include "collect/products.h"
#include "contract/host_calls.h"
#include "tests/unit/collect_fixture.h"
#include "tests/unit/kept_lines.h"
#include "tests/unit/slot_override.h"
#include "platform/processor.h"

namespace zolt {
namespace {

using testing::Mz;
using Strings = std::vector<std::string>;

// A way of collecting: how the lines ahead are read and the answers compared. Every way must give
// the same rows; the tests take each one this processor has.
struct Way {
  ReadAheadBy readAhead;
  CompareBy compare;
};
std::vector<Way> WaysOfThisProcessor() {
  const platform::ProcessorFeatures features = platform::AskProcessor();
  std::vector<Way> ways{{ReadAheadBy::kRead, CompareBy::kWords}};
  if (features.prefetch) ways.push_back({ReadAheadBy::kPrefetch, CompareBy::kWords});
  if (features.prefetch && features.sse2) ways.push_back({ReadAheadBy::kPrefetch, CompareBy::kSse2});
  return ways;
}
::testing::Message WayText(const Way& way) {
  return ::testing::Message() << "prefetch " << (way.readAhead == ReadAheadBy::kPrefetch)
                              << ", sse2 " << (way.compare == CompareBy::kSse2);
}

class ProductsTest : public testing::CollectTest {
 protected:
  int32_t CollectBy(const Way& way) {
    return CollectProductsAndStock(exporter->Options, exporter->Tables, exporter->Collected(),
                                   way.readAhead, way.compare);
  }
  // An invoice line as the scans keep it; only its two numbers are read here.
  void AddLine(int16_t product, int16_t warehouse) {
    KeptLineHead* line =
        AppendKeptLine(exporter->InvoiceLines, kInvoiceLineRecord, exporter->RowsDropped);
    ASSERT_NE(line, nullptr);
    const testing::HostText document("FV 1"), unit("szt.");
    FormInvoiceLine(line, InvoiceLineParts{1, document, -1, warehouse, product, 1000, 1.0, unit, -1});
    CountKeptLine(exporter->InvoiceLines, line);
  }
};

TEST_F(ProductsTest, RowsComeFromTheProductInTheLinesWarehouse) {
  StartWithFixture("products.json");
  SetPeriod("20240301", "20240307");
  AddLine(23, 1);
  AddLine(23, 2);
  AddLine(24, 1);
  AddLine(99, 1);
  ASSERT_EQ(exporter->CollectProductsAndStock(), 0);
  ASSERT_EQ(exporter->Stock.Count, 4);
  ASSERT_EQ(exporter->Products.Count, 4);

  struct Expected {
    const char* id;
    const char* stock;
    std::string unit;         // undoubled
    std::string name, ean;    // quotes doubled
  };
  const Expected expected[] = {
      {"001000023", "-1.500", "szt.\"", Mz("Mąka \"\"Basia\"\" 1 kg"), "5900000000017"},
      {"002000023", "0.000", "szt.", Mz("Mąka \"\"Basia\"\" 1 kg"), "5900000000017"},
      {"001000024", "1.250", "kg", "Kasza", "59\"\"01"},
      {"001000099", "0.0", "Nieznany towar", "Nieznany towar", "Nieznany towar"},
  };
  for (int32_t i = 0; i < 4; ++i) {
    const Expected& e = expected[i];
    SCOPED_TRACE(e.id);
    const auto& s = RowAt<StockRow>(exporter->Stock, i);
    EXPECT_STREQ(s.StockDate, "07-03-2024") << "the period's last day, not today";
    EXPECT_STREQ(s.ProductId, e.id);
    EXPECT_STREQ(s.Stock, e.stock);
    EXPECT_EQ(s.Unit, e.unit);
    EXPECT_STREQ(s.WarehouseSymbol, "");
    const auto& p = RowAt<ProductRow>(exporter->Products, i);
    EXPECT_STREQ(p.ProductId, e.id);
    EXPECT_EQ(p.Name, e.name);
    EXPECT_EQ(p.Ean, e.ean);
    EXPECT_EQ(+p.Product, +s.Product);
    EXPECT_EQ(+p.Warehouse, +s.Warehouse);
  }
  // The keys are left at the last line's numbers.
  EXPECT_EQ(*HostProductKey(), 99);
  EXPECT_EQ(*HostWarehouseKey(), 1);
}

TEST_F(ProductsTest, EachProductInEachWarehouseGivesOneRowInTheOrderFirstSold) {
  StartWithFixture("products.json");
  for (int16_t product : {24, 23, 24, 99, 24}) AddLine(product, 1);
  AddLine(23, 2);
  ASSERT_EQ(exporter->CollectProductsAndStock(), 0);
  const Strings ids{"001000024", "001000023", "001000099", "002000023"};
  EXPECT_EQ(ZOLT_COLUMN(exporter->Stock, StockRow, ProductId), ids);
  EXPECT_EQ(ZOLT_COLUMN(exporter->Products, ProductRow, ProductId), ids);
  EXPECT_EQ(ZOLT_COLUMN(exporter->Stock, StockRow, Stock),
            (Strings{"1.250", "-1.500", "0.0", "0.000"}));
}

TEST_F(ProductsTest, ManyDistinctProductsKeepTheirRowsAsTheIndexGrows) {
  StartWithData("{}");
  // Unknown products; each of 3000 sold twice, in two passes.
  for (int pass = 0; pass < 2; ++pass)
    for (int16_t p = 1; p <= 3000; ++p) AddLine(p, int16_t(p % 7));
  ASSERT_EQ(exporter->CollectProductsAndStock(), 0);
  ASSERT_EQ(exporter->Stock.Count, 3000);
  ASSERT_EQ(exporter->Products.Count, 3000);
  for (int32_t i = 0; i < 3000; ++i) {
    char id[16];
    std::snprintf(id, sizeof id, "%03d%06d", (i + 1) % 7, i + 1);
    ASSERT_STREQ(RowAt<StockRow>(exporter->Stock, i).ProductId, id);
    ASSERT_STREQ(RowAt<ProductRow>(exporter->Products, i).ProductId, id);
  }
}

// The host answers each lookup as it stands at that moment: a product's record that changes from
// one line to the next (a long name, then a short one; known, then unknown, then known) leaves
// exactly the last answer's texts in the rows, nothing of an earlier, longer one behind them.
struct ChangingProduct {
  const char* name;
  const char* ean;
  const char* unit;
  int32_t stock;  // with a null name: the host does not know the product
  // The unit's bytes as they stand, without a terminator, over the stock and the bytes behind it.
  bool unitPastItsField = false;
};
const ChangingProduct* g_answers = nullptr;
int g_answer = 0;
char* g_productRecord = nullptr;
int32_t ZOLT_CDECL ChangingReadProduct(int32_t, int32_t) {
  const ChangingProduct& a = g_answers[g_answer++];
  if (a.name == nullptr) return 0;
  auto* record = reinterpret_cast<ProductRecord*>(g_productRecord);
  std::memset(record, 0, sizeof *record);
  std::snprintf(record->Name, sizeof record->Name, "%s", a.name);
  std::snprintf(record->Ean, sizeof record->Ean, "%s", a.ean);
  std::snprintf(record->Unit, sizeof record->Unit, "%s", a.unit);
  record->Stock = a.stock;
  if (a.unitPastItsField)
    std::memcpy(record->Unit, a.unit,
                std::min(std::strlen(a.unit), sizeof *record - offsetof(ProductRecord, Unit)));
  return 1;
}

TEST_F(ProductsTest, TheLastLookupOfAProductGivesItsRowsWholeWhateverEarlierOnesHeld) {
  const std::string longName(110, 'n');  // the row keeps 100 characters
  const ChangingProduct answers[] = {
      {longName.c_str(), "590000000000171234", "opakowanie zb.", -123456},
      {"Kasza \"Ania\"", "12", "kg", 5},
      {nullptr, "", "", 0},
      {"Sol", "7", "szt.", 1500},
  };
  struct Case {
    int lines;  // of product 7 in warehouse 1; the last one's answer stays
    const char* stock;
    const char* unit;
    std::string name;
    const char* ean;
  };
  const Case cases[] = {
      {1, "-123.456", "opakowanie zb.", std::string(100, 'n'), "59000000000017"},
      {2, "0.005", "kg", "Kasza \"\"Ania\"\"", "12"},
      {3, "0.0", "Nieznany towar", "Nieznany towar", "Nieznany towar"},
      {4, "1.500", "szt.", "Sol", "7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    StartWithData("{}");
    g_answers = answers;
    g_answer = 0;
    g_productRecord = exporter->Tables.ProductsRecord;
    testing::SlotOverride read(kSlot_HostReadProduct, reinterpret_cast<void*>(&ChangingReadProduct));
    for (int i = 0; i < c.lines; ++i) AddLine(7, 1);
    ASSERT_EQ(exporter->CollectProductsAndStock(), 0);
    ASSERT_EQ(exporter->Stock.Count, 1);
    ASSERT_EQ(exporter->Products.Count, 1);
    const auto& s = RowAt<StockRow>(exporter->Stock, 0);
    const auto& p = RowAt<ProductRow>(exporter->Products, 0);
    // Every byte behind a field's text is zero, as in a row built once.
    StockRow stock{};
    std::snprintf(stock.StockDate, sizeof stock.StockDate, "%s", s.StockDate);
    std::snprintf(stock.ProductId, sizeof stock.ProductId, "001000007");
    std::snprintf(stock.Stock, sizeof stock.Stock, "%s", c.stock);
    std::snprintf(stock.Unit, sizeof stock.Unit, "%s", c.unit);
    stock.Product = 7;
    stock.Warehouse = 1;
    EXPECT_EQ(std::memcmp(&s, &stock, sizeof stock), 0) << s.Stock << " " << s.Unit;
    ProductRow product{};
    std::snprintf(product.ProductId, sizeof product.ProductId, "001000007");
    std::snprintf(product.Name, sizeof product.Name, "%s", c.name.c_str());
    std::snprintf(product.Ean, sizeof product.Ean, "%s", c.ean);
    product.Product = 7;
    product.Warehouse = 1;
    EXPECT_EQ(std::memcmp(&p, &product, sizeof product), 0) << p.Name << " " << p.Ean;
  }
}

// A product looked up again with an answer of the same bytes keeps its rows as they are; an answer
// that differs in any byte the rows take (the last character of a full name or EAN, the unit, the
// stock, whether the host knows the product) builds them again. After each line, the rows are
// those that the line's answer alone gives.
constexpr char kLongUnit[] = "opakowanie zbiorcze 0123456789012345678901234567890123456789";
constexpr char kLongUnitAt40[] = "opakowanie zbiorcze 0123456789012345678X01234567890123456789";
constexpr char kLongUnitAt60[] = "opakowanie zbiorcze 012345678901234567890123456789012345678X";
static_assert(kLongUnitAt40[39] == 'X' && kLongUnitAt60[59] == 'X', "");

TEST_F(ProductsTest, RowsFollowEveryChangedAnswerAndKeepAnUnchangedOne) {
  const std::string name = std::string(99, 'n') + "a";
  const std::string lastCharacter = std::string(99, 'n') + "b";
  const ChangingProduct answers[] = {
      {name.c_str(), "59000000000017", "szt.", 1},
      {name.c_str(), "59000000000017", "szt.", 1},
      {lastCharacter.c_str(), "59000000000017", "szt.", 1},
      {lastCharacter.c_str(), "59000000000018", "szt.", 1},
      {lastCharacter.c_str(), "59000000000018", "szt", 1},
      {lastCharacter.c_str(), "59000000000018", "szt", 2},
      {nullptr, "", "", 0},
      {nullptr, "", "", 0},
      // Known again; the record buffer still holds the answer before the unknown ones.
      {lastCharacter.c_str(), "59000000000018", "szt", 2},
      {lastCharacter.c_str(), "59000000000018", "szt", 2},
      // A name that goes on where the last one ended, and one that ends earlier.
      {"ab", "1", "kg", 2},
      {"abc", "1", "kg", 2},
      {"ab", "1", "kg", 2},
      {"ab", "", "kg", 2},
      // A unit without a terminator in its field: its copy reads on over the stock, up to its
      // 50th character; a change of the 40th builds the rows again, one of the 60th changes none.
      {"ab", "1", kLongUnit, 0, true},
      {"ab", "1", kLongUnitAt40, 0, true},
      {"ab", "1", kLongUnitAt60, 0, true},
      {"ab", "1", kLongUnitAt40, 0, true},
      // Texts at the edges of sixteen bytes (with their terminators 16, 17, 32 and 33 bytes): a
      // change of their first or last character.
      {"abcdefghijklmno", "5900000000001", "szt.", 2},
      {"abcdefghijklmnX", "5900000000001", "szt.", 2},
      {"abcdefghijklmnop", "5900000000001", "szt.", 2},
      {"abcdefghijklmnoX", "5900000000001", "szt.", 2},
      {"XbcdefghijklmnoX", "5900000000001", "szt.", 2},
      {"abcdefghijklmnopqrstuvwxyz01234", "1", "opakowanie zb.", 2},
      {"abcdefghijklmnopqrstuvwxyz0123X", "1", "opakowanie zb.", 2},
      {"abcdefghijklmnopqrstuvwxyz012345", "1", "opakowanie zbX", 2},
      {"abcdefghijklmnopqrstuvwxyz01234X", "1", "opakowanie zbX", 2},
      {"abcdefghijklmnopXrstuvwxyz01234X", "1", "opakowanie zbX", 2},
      {"XbcdefghijklmnopXrstuvwxyz01234X", "1", "opakowanie zbX", 2},
      {"XbcdefghijklmnopXrstuvwxyz01234X", "1", "opakowanie zbY", 2},
  };
  const int count = static_cast<int>(std::size(answers));
  Way way{};
  auto collect = [&](const ChangingProduct* first, int lines, StockRow& stock,
                     ProductRow& product) {
    StartWithData("{}");
    g_answers = first;
    g_answer = 0;
    g_productRecord = exporter->Tables.ProductsRecord;
    testing::SlotOverride read(kSlot_HostReadProduct, reinterpret_cast<void*>(&ChangingReadProduct));
    for (int i = 0; i < lines; ++i) AddLine(7, 1);
    ASSERT_EQ(CollectBy(way), 0);
    ASSERT_EQ(exporter->Stock.Count, 1);
    ASSERT_EQ(exporter->Products.Count, 1);
    stock = RowAt<StockRow>(exporter->Stock, 0);
    product = RowAt<ProductRow>(exporter->Products, 0);
  };
  for (const Way& each : WaysOfThisProcessor())
  for (int lines = 1; lines <= count; ++lines) {
    way = each;
    SCOPED_TRACE(WayText(way) << ", lines " << lines);
    StockRow stock, alone;
    ProductRow product, productAlone;
    collect(answers, lines, stock, product);
    collect(answers + lines - 1, 1, alone, productAlone);
    EXPECT_EQ(std::memcmp(&stock, &alone, sizeof stock), 0) << stock.Stock << " " << stock.Unit;
    EXPECT_EQ(std::memcmp(&product, &productAlone, sizeof product), 0)
        << product.Name << " " << product.Ean;
  }
}

// Several products sold in turn over many lines, each answered differently from one lookup to
// the next: the lines ahead of the one being collected are looked at in batches, so a key may be
// new when its line is looked at and placed by a line in between, and a product's rows may be
// built again between the look and its line. Each product's answers go from a first one to one
// that differs from it in one byte at the edges of what is compared (a text's last character or
// its terminator, a text of fewer than four bytes, an empty EAN code, the stock's highest byte,
// whether the host knows the product) and back, in turn. After every line, each product's rows
// are those its last answer alone gives, whichever way the lines ahead are read and the answers
// compared: with the processor's prefetch instruction and SSE2 (where it has them, as every
// machine that runs the reference host has) or with the plain reads and words of a processor
// without them.
TEST_F(ProductsTest, InterleavedProductsKeepTheRowsOfTheirOwnLastAnswer) {
  const std::string fullEan = "59000000000017", fullEanChanged = "59000000000018";
  const ChangingProduct variants[] = {
      {"abcd", fullEan.c_str(), "kg", 1},  // the first answer, between each of the others
      {"abce", fullEan.c_str(), "kg", 1},
      {"abc", fullEan.c_str(), "kg", 1},
      {"abcde", fullEan.c_str(), "kg", 1},
      {"abcd", fullEanChanged.c_str(), "kg", 1},
      {"abcd", "", "kg", 1},
      {"abcd", "5", "kg", 1},
      {"abcd", fullEan.c_str(), "k", 1},
      {"abcd", fullEan.c_str(), "kgs", 1},
      {"abcd", fullEan.c_str(), "kg", 1 + (1 << 24)},
      {"abcd", fullEan.c_str(), "kg", 0},
      {nullptr, "", "", 0},
  };
  constexpr int kVariants = static_cast<int>(std::size(variants));
  const int16_t products[] = {3, 5, 8, 13};
  constexpr int kProducts = static_cast<int>(std::size(products));
  constexpr int kLines = 200;  // many batches of lines looked at ahead
  std::vector<int16_t> lineProducts;
  std::vector<ChangingProduct> lineAnswers;
  std::vector<int> lineVariants;
  int lookups[kProducts] = {};
  uint32_t draw = 12345;
  for (int i = 0; i < kLines; ++i) {
    draw = draw * 1103515245u + 12345u;
    const int p = static_cast<int>((draw >> 16) % kProducts);
    const int n = lookups[p]++;
    lineProducts.push_back(products[p]);
    lineVariants.push_back(n % 2 == 0 ? 0 : 1 + (n / 2 + p) % (kVariants - 1));
    lineAnswers.push_back(variants[lineVariants.back()]);
  }
  auto collect = [&](const int16_t* keys, int lines, const ChangingProduct* answers,
                     const Way& way) {
    StartWithData("{}");
    g_answers = answers;
    g_answer = 0;
    g_productRecord = exporter->Tables.ProductsRecord;
    testing::SlotOverride read(kSlot_HostReadProduct, reinterpret_cast<void*>(&ChangingReadProduct));
    for (int i = 0; i < lines; ++i) AddLine(keys[i], 1);
    ASSERT_EQ(CollectBy(way), 0);
  };
  // The rows each answer alone gives each product.
  std::vector<StockRow> stockAlone(kProducts * kVariants);
  std::vector<ProductRow> productAlone(kProducts * kVariants);
  for (int p = 0; p < kProducts; ++p)
    for (int v = 0; v < kVariants; ++v) {
      collect(&products[p], 1, &variants[v], Way{ReadAheadBy::kRead, CompareBy::kWords});
      stockAlone[p * kVariants + v] = RowAt<StockRow>(exporter->Stock, 0);
      productAlone[p * kVariants + v] = RowAt<ProductRow>(exporter->Products, 0);
    }
  for (const Way& way : WaysOfThisProcessor())
  for (int lines = 1; lines <= kLines; ++lines) {
    SCOPED_TRACE(WayText(way) << ", lines " << lines);
    collect(lineProducts.data(), lines, lineAnswers.data(), way);
    std::vector<int16_t> sold(lineProducts.begin(), lineProducts.begin() + lines);
    std::sort(sold.begin(), sold.end());
    ASSERT_EQ(exporter->Stock.Count, std::unique(sold.begin(), sold.end()) - sold.begin());
    ASSERT_EQ(exporter->Products.Count, exporter->Stock.Count);
    for (int32_t r = 0; r < exporter->Stock.Count; ++r) {
      const auto& stock = RowAt<StockRow>(exporter->Stock, r);
      const auto& product = RowAt<ProductRow>(exporter->Products, r);
      const int p = static_cast<int>(std::find(products, products + kProducts, stock.Product) - products);
      ASSERT_LT(p, kProducts);
      int last = lines - 1;
      while (lineProducts[last] != stock.Product) --last;
      const int alone = p * kVariants + lineVariants[last];
      EXPECT_EQ(std::memcmp(&stock, &stockAlone[alone], sizeof stock), 0)
          << stock.Product << ": " << stock.Stock << " " << stock.Unit;
      EXPECT_EQ(std::memcmp(&product, &productAlone[alone], sizeof product), 0)
          << product.Product << ": " << product.Name << " " << product.Ean;
    }
  }
}

TEST_F(ProductsTest, AFullNameLosesItsLastCharacterWhenAQuoteIsDoubled) {
  const std::string name = "\\\"" + std::string(99, 'n');  // 100 characters, one quote
  StartWithData(R"({"products": [{"number": 1, "warehouse": 0, "name": ")" + name + R"("}]})");
  AddLine(1, 0);
  exporter->CollectProductsAndStock();
  EXPECT_EQ(std::string(RowAt<ProductRow>(exporter->Products, 0).Name), "\"\"" + std::string(98, 'n'));
}

TEST_F(ProductsTest, NoInvoiceLinesGiveNoRows) {
  StartWithFixture("products.json");
  EXPECT_EQ(exporter->CollectProductsAndStock(), 0);
  EXPECT_EQ(exporter->Stock.Count, 0);
  EXPECT_EQ(exporter->Products.Count, 0);
  EXPECT_EQ(exporter->Stock.Rows, nullptr);
}

TEST_F(ProductsTest, AFailedAppendStopsTheCollectionAndKeepsTheRowsSoFar) {
  struct Case {
    // allocation calls: 1 and 2 the invoice lines (segment, segment table), then 3 the product
    // index, 4 and 5 the stock rows, 6 and 7 the product rows
    int failAt;
    int32_t stock, products;
  };
  const Case cases[] = {{3, 0, 0}, {4, 0, 0}, {5, 0, 0}, {6, 1, 0}, {7, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failAt);
    setup.failAllocAt = c.failAt;
    StartWithFixture("products.json");
    AddLine(23, 1);
    AddLine(24, 1);
    EXPECT_EQ(exporter->CollectProductsAndStock(), 1);
    EXPECT_EQ(exporter->Stock.Count, c.stock);
    EXPECT_EQ(exporter->Products.Count, c.products);
    EXPECT_EQ(Stats().allocFailures, 1);
  }
}

}  // namespace
}  // namespace zolt

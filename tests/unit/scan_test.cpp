// The document scans: period, the six line filters, line numbering, family 103 merging.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "contract/host_calls.h"
#include "host/torvel/state.h"
#include "tests/unit/collect_fixture.h"
#include "tests/unit/kept_lines.h"

namespace zolt {
namespace {

using Strings = std::vector<std::string>;
using testing::Column;
using testing::InvoiceHeaderFields;
using testing::InvoiceHeadersOf;
using testing::InvoiceLineFields;
using testing::InvoiceLinesOf;

// Reduces the collected rows to columns of strings, so that one comparison checks the values,
// their order and the number of rows together.
class ScanTest : public testing::CollectTest {
 protected:
  // Family 103 goes first and both scans add to the same collections, so in the expected columns
  // the rows of 103 stand before those of 811.
  void ScanBoth() {
    exporter->ScanDocuments103();
    exporter->ScanDocuments811();
  }
  Strings HeaderNumbers() const {
    return Column(InvoiceHeadersOf(exporter->InvoiceHeaders), &InvoiceHeaderFields::DocumentNumber);
  }
  Strings LineNumbers() const {
    return Column(InvoiceLinesOf(exporter->InvoiceLines), &InvoiceLineFields::LineNumber);
  }
  Strings Quantities() const {
    return Column(InvoiceLinesOf(exporter->InvoiceLines), &InvoiceLineFields::Quantity);
  }
  Strings Values() const {
    return Column(InvoiceLinesOf(exporter->InvoiceLines), &InvoiceLineFields::Value);
  }
  Strings ProductIds() const {
    return Column(InvoiceLinesOf(exporter->InvoiceLines), &InvoiceLineFields::ProductId);
  }
};

// One document of the family, dated in the period, with the given lines (JSON objects).
std::string Document(int family, const std::string& number, const std::string& lines,
                     const std::string& extra = "") {
  // The extra text is spliced in between the date and the lines and has to bring its own leading
  // comma, as ', "value_mode": true' does. An empty lines text gives a document without lines.
  return R"({"family": )" + std::to_string(family) + R"(, "number": ")" + number +
         R"(", "date": "2024-03-04")" + extra + R"(, "lines": [)" + lines + "]}";
}
std::string DataSet(const std::string& documents) {
  return R"({"documents": [)" + documents + "]}";
}

// The customers are collected without repeats, so four accepted documents give four headers but
// one customer row. The headers are compared in the order scanned, which in family 811 is not the
// order of the dates.
TEST_F(ScanTest, ThePeriodIncludesItsFirstAndLastDay) {
  StartWithFixture("period.json");
  ScanBoth();
  EXPECT_EQ(HeaderNumbers(), (Strings{"103 first", "103 last", "811 last", "811 first"}));
  EXPECT_EQ(exporter->Customers.Count, 1) << "one row per customer: all four are customer 0";
  EXPECT_EQ(exporter->InvoiceLines.Count, 4);
}

// Each filter's line is put between two good ones, products 1 and 2. The line left out still uses
// up its number, so the accepted lines come out as 0001 and 0003, and the document keeps its
// header.
TEST_F(ScanTest, EachLineFilterLeavesOutItsLineAndTheNumberingKeepsTheGap) {
  struct Filter {
    const char* what;
    const char* line;
  };
  // Each line differs from a good one in a single respect, so a failure points to one filter. The
  // line without a quantity carries both values, so whichever the value mode picks is not 0. The
  // numbers 100, -1, 451 and -32768 lie outside the ranges 0 to 99 and 0 to 450, whose ends the
  // next test accepts.
  const Filter filters[] = {
      {"product 0", R"({"product": 0, "quantity": 1000})"},
      {"flag bit", R"({"product": 9, "quantity": 1000, "excluded": true})"},
      {"quantity 0, value not 0", R"({"product": 9, "value1": 5000.0, "value2": 5000.0})"},
      {"warehouse not selected", R"({"product": 9, "quantity": 1000, "warehouse": 5})"},
      {"group not selected", R"({"product": 9, "quantity": 1000, "group": 7})"},
      {"category excluded", R"({"product": 9, "quantity": 1000, "category": 3})"},
      {"warehouse above 99", R"({"product": 9, "quantity": 1000, "warehouse": 100})"},
      {"warehouse below 0", R"({"product": 9, "quantity": 1000, "warehouse": -1})"},
      {"group above 450", R"({"product": 9, "quantity": 1000, "group": 451})"},
      {"group below 0", R"({"product": 9, "quantity": 1000, "group": -32768})"},
  };
  for (int family : {103, 811}) {
    for (const Filter& f : filters) {
      SCOPED_TRACE(std::to_string(family) + ": " + f.what);
      StartWithData(DataSet(Document(family, "D", std::string(R"({"product": 1, "quantity": 1000}, )") +
                                                      f.line + R"(, {"product": 2, "quantity": 1000})")));
      // The selections belong to the exporter, so they are set after StartWithData and before the
      // scan. Every round clears them, also for filters that do not depend on them.
      exporter->Options.WarehouseSelection[5] = 0;
      exporter->Options.GroupSelection[7] = 0;
      ExcludeCategories({3});
      ScanBoth();
      EXPECT_EQ(LineNumbers(), (Strings{"0001", "0003"}));
      EXPECT_EQ(ProductIds(), (Strings{"000000001", "000000002"}));
      EXPECT_EQ(exporter->InvoiceHeaders.Count, 1);
    }
  }
}

TEST_F(ScanTest, SelectedWarehouseGroupAndCategoryAtTheEdgesAreKept) {
  // The two lines sit on the ends of the ranges, and category 4 is next to the excluded 3. The
  // product id starts with the warehouse in three digits, then the product in six: 99 and 1 give
  // 099000001.
  StartWithData(DataSet(Document(811, "D", R"({"product": 1, "quantity": 1, "warehouse": 99, "group": 450},
                                              {"product": 2, "quantity": 1, "warehouse": 0, "group": 0, "category": 4})")));
  ExcludeCategories({3});
  ScanBoth();
  EXPECT_EQ(ProductIds(), (Strings{"099000001", "000000002"}));
}

TEST_F(ScanTest, ADocumentWithoutAcceptedLinesGivesNoRowsAndNumberingRestarts) {
  for (int family : {103, 811}) {
    SCOPED_TRACE(family);
    // Both lines of the first document are refused and the second has none, so neither leaves a
    // header or a customer. In the third the refused line takes 0001 and the accepted one 0002;
    // had the count run on from the first document, it would be 0004.
    StartWithData(DataSet(Document(family, "empty", R"({"product": 0, "quantity": 1}, {"product": 1})") + ", " +
                          Document(family, "no lines", "") + ", " +
                          Document(family, "kept", R"({"product": 0, "quantity": 1}, {"product": 3, "quantity": 1})")));
    ScanBoth();
    EXPECT_EQ(HeaderNumbers(), (Strings{"kept"}));
    EXPECT_EQ(exporter->Customers.Count, 1);
    EXPECT_EQ(LineNumbers(), (Strings{"0002"}));
  }
}

// A merge needs the same product, the same warehouse and opposite pairing flags, 0 against -1 in
// either order. The slot of the earlier line keeps its number and adds the later line's quantity
// and value.
TEST_F(ScanTest, Family103MergesRepeatedLinesWithOppositePairingFlags) {
  struct Case {
    const char* what;
    const char* lines;
    Strings lineNumbers;
    Strings quantities;
    Strings values;
  };
  const Case cases[] = {
      {"flags 0 and -1: merged under the first line's number",
       R"({"product": 5, "quantity": 1500, "value1": 10000.0, "pairing": 0},
          {"product": 5, "quantity": 250, "value1": 2500.0, "pairing": -1})",
       {"0001"}, {"1.750"}, {"1.25"}},
      {"flags -1 and 0: merged",
       R"({"product": 5, "quantity": 1000, "value1": 10000.0, "pairing": -1},
          {"product": 5, "quantity": 1000, "value1": 10000.0, "pairing": 0})",
       {"0001"}, {"2.000"}, {"2.00"}},
      {"flags 0 and 0: not merged",
       R"({"product": 5, "quantity": 1000, "pairing": 0}, {"product": 5, "quantity": 2000, "pairing": 0})",
       {"0001", "0002"}, {"1.000", "2.000"}, {"0.00", "0.00"}},
      {"flags 1 and 1: not merged",
       R"({"product": 5, "quantity": 1000, "pairing": 1}, {"product": 5, "quantity": 2000, "pairing": 1})",
       {"0001", "0002"}, {"1.000", "2.000"}, {"0.00", "0.00"}},
      {"another warehouse: not merged",
       R"({"product": 5, "quantity": 1000, "pairing": 0},
          {"product": 5, "quantity": 2000, "pairing": -1, "warehouse": 2})",
       {"0001", "0002"}, {"1.000", "2.000"}, {"0.00", "0.00"}},
      {"a line with the exclusion marker opens its own slot",
       R"({"product": 5, "quantity": 1000, "pairing": 0},
          {"product": 5, "quantity": 2000, "pairing": -1, "no_merge": 1})",
       {"0001", "0002"}, {"1.000", "2.000"}, {"0.00", "0.00"}},
      {"a later line still merges into a marked line's slot",
       R"({"product": 5, "quantity": 1000, "pairing": 0, "no_merge": 1},
          {"product": 5, "quantity": 2000, "pairing": -1})",
       {"0001"}, {"3.000"}, {"0.00"}},
      {"a line merges into the first fitting slot only, rows in order of first lines",
       R"({"product": 7, "quantity": 1000, "pairing": 0},
          {"product": 5, "quantity": 1000, "pairing": 0},
          {"product": 5, "quantity": 1000, "pairing": 0},
          {"product": 5, "quantity": 4000, "pairing": -1})",
       {"0001", "0002", "0003"}, {"1.000", "5.000", "1.000"}, {"0.00", "0.00", "0.00"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // With the value mode on, the row's value comes from value1, the only value field the cases
    // fill.
    StartWithData(DataSet(Document(103, "FV 1", c.lines, R"(, "value_mode": true)")));
    exporter->ScanDocuments103();
    EXPECT_EQ(LineNumbers(), c.lineNumbers);
    EXPECT_EQ(Quantities(), c.quantities);
    EXPECT_EQ(Values(), c.values);
  }
}

TEST_F(ScanTest, EveryRepeatedLineFindsItsSlotAmongMany) {
  // More products than the merge search keeps apart without comparing: each product's second
  // line, in the reverse order, merges into the slot its first line opened, in any warehouse;
  // a second document's lines merge only among themselves.
  constexpr int kProducts = 150;
  std::string lines;
  for (int p = 1; p <= kProducts; ++p)
    lines += (p > 1 ? "," : "") + std::string(R"({"product": )") + std::to_string(p) +
             R"(, "quantity": 1000, "pairing": 0, "warehouse": )" + std::to_string(1 + p % 3) + "}";
  // These lines have the numbers 151 to 300. Each merges into an earlier slot, so none of those
  // numbers reaches a row.
  for (int p = kProducts; p >= 1; --p)
    lines += std::string(R"(, {"product": )") + std::to_string(p) +
             R"(, "quantity": 2000, "pairing": -1, "warehouse": )" + std::to_string(1 + p % 3) + "}";
  // Product 7 in warehouse 2 is also in the first document, as 1 + 7 % 3 = 2. If slots were left
  // over from there, the line with -1 would join one; instead these two pair up and give 5.000
  // under 0001.
  const std::string second = R"({"product": 7, "quantity": 4000, "pairing": -1, "warehouse": 2},
                                 {"product": 7, "quantity": 1000, "pairing": 0, "warehouse": 2})";
  StartWithData(DataSet(Document(103, "FV many", lines) + ", " + Document(103, "FV 2", second)));
  exporter->ScanDocuments103();
  Strings expectedNumbers, expectedQuantities(kProducts, "3.000");
  for (int p = 1; p <= kProducts; ++p) {
    char number[8];
    std::snprintf(number, sizeof number, "%04d", p);
    expectedNumbers.push_back(number);
  }
  expectedNumbers.push_back("0001");
  expectedQuantities.push_back("5.000");
  EXPECT_EQ(LineNumbers(), expectedNumbers);
  EXPECT_EQ(Quantities(), expectedQuantities);
}

TEST_F(ScanTest, Family811NeverMerges) {
  StartWithData(DataSet(Document(811, "FS 1", R"({"product": 5, "quantity": 1000}, {"product": 5, "quantity": 1000})")));
  exporter->ScanDocuments811();
  EXPECT_EQ(LineNumbers(), (Strings{"0001", "0002"}));
}

// All documents have the same two lines with four different values, so the column shows which
// field was read: value1 with the bit on (1.00, 3.00), value2 with it off (2.00, 4.00), in both
// families.
TEST_F(ScanTest, TheValueModeBitChoosesTheLineValue) {
  const std::string lines = R"({"product": 1, "quantity": 1, "value1": 10000.0, "value2": 20000.0},
                               {"product": 2, "quantity": 1, "value1": 30000.0, "value2": 40000.0})";
  StartWithData(DataSet(Document(103, "on", lines, R"(, "value_mode": true)") + ", " +
                        Document(103, "off", lines) + ", " +
                        Document(811, "on", lines, R"(, "value_mode": true)") + ", " +
                        Document(811, "off", lines)));
  ScanBoth();
  EXPECT_EQ(Values(), (Strings{"1.00", "3.00", "2.00", "4.00", "1.00", "3.00", "2.00", "4.00"}));
}

// 5003 different products open 5003 slots. The extra line of product 1 finds its slot after the
// growth, so the count stays at 5003 and the first row becomes 1000 + 1000, written 2.000.
TEST_F(ScanTest, AFamily103DocumentWithMoreThan5000LinesKeepsEveryLine) {
  std::string lines;
  for (int i = 1; i <= 5003; ++i)
    lines += (i > 1 ? "," : "") + std::string(R"({"product": )") + std::to_string(i) +
             R"(, "quantity": 1000})";
  // The last line still merges into the first slot: the area grew rather than started again.
  lines += R"(, {"product": 1, "quantity": 1000, "pairing": -1})";
  StartWithData(DataSet(Document(103, "FV big", lines)));
  const int32_t liveBefore = Stats().liveBlocks;
  exporter->ScanDocuments103();
  ASSERT_EQ(exporter->InvoiceLines.Count, 5003);
  const auto kept = InvoiceLinesOf(exporter->InvoiceLines);
  EXPECT_EQ(kept[0].Quantity, "2.000");
  const auto& last = kept[5002];
  EXPECT_EQ(last.LineNumber, "5003");
  EXPECT_EQ(last.ProductId, "000005003");
  // Only the collections' blocks remain, the work area was given back: a segment table and its
  // segments for the headers (1), the customers (1) and the lines (one block holds at least 50
  // of them, these short ones many more), and the customer index.
  const int32_t lineBlocks = exporter->InvoiceLines.Capacity / kRowsPerGrowth;
  // In whole numbers 5003 / 100 is 50, so at most 49 blocks may hold the rows, over 100 in each on
  // average.
  EXPECT_LT(lineBlocks, 5003 / 100);
  // Beside the line segments there are 2 + 2 + 1 + 1 = 6 blocks. A work area still held would make
  // the count larger.
  EXPECT_EQ(Stats().liveBlocks, liveBefore + (1 + 1) + (1 + 1) + (1 + lineBlocks) + 1);
}

// With a single slot the two lines of product 5 still meet, as they follow each other, and give
// 2.000. Product 6 then takes the slot over and product 5 becomes a row. The merged line has used
// up 0002, so the next row is 0003.
TEST_F(ScanTest, WithoutMemoryForTheWorkAreaNoLineIsLostAndNothingBreaks) {
  const std::string lines = R"({"product": 5, "quantity": 1000, "pairing": 0},
                               {"product": 5, "quantity": 1000, "pairing": -1},
                               {"product": 6, "quantity": 1000})";
  // The first allocation of the run is the document's work area.
  setup.failAllocAt = 1;
  StartWithData(DataSet(Document(103, "FV 1", lines)));
  exporter->ScanDocuments103();
  EXPECT_EQ(Stats().allocFailures, 1);
  EXPECT_EQ(LineNumbers(), (Strings{"0001", "0003"}));
  EXPECT_EQ(Quantities(), (Strings{"2.000", "1.000"}));
  EXPECT_EQ(exporter->RowsDropped, 0) << "every line merged as it should: nothing to tell";
}

// Without a work area one slot takes the lines in turn: a line is a row of its own where an
// earlier slot, already a row, would have taken it. Only that makes the export incomplete.
TEST_F(ScanTest, WithoutAWorkAreaOnlyALineThatMissedItsSlotMakesTheExportIncomplete) {
  // The expected rowsDropped is 1 when a line became a row although an earlier slot, already
  // written out, would have taken it. The line itself is still among the rows.
  struct Case {
    const char* what;
    const char* lines;
    Strings quantities;
    uint8_t rowsDropped;
  };
  // Five cases expect the same quantities, so only rowsDropped tells them apart. In each of them
  // product 6 pushes product 5 out of the single slot and the third line becomes a row. That
  // counts only if product, warehouse and pairing flags allowed a merge and the third line has no
  // exclusion marker.
  const Case cases[] = {
      {"the equal line comes after another product",
       R"({"product": 5, "quantity": 1000, "pairing": 0}, {"product": 6, "quantity": 1000},
          {"product": 5, "quantity": 2000, "pairing": -1})",
       {"1.000", "1.000", "2.000"}, 1},
      {"the same pairing flag would not have merged",
       R"({"product": 5, "quantity": 1000, "pairing": 0}, {"product": 6, "quantity": 1000},
          {"product": 5, "quantity": 2000, "pairing": 0})",
       {"1.000", "1.000", "2.000"}, 0},
      {"another warehouse would not have merged",
       R"({"product": 5, "quantity": 1000, "pairing": 0}, {"product": 6, "quantity": 1000},
          {"product": 5, "warehouse": 2, "quantity": 2000, "pairing": -1})",
       {"1.000", "1.000", "2.000"}, 0},
      {"a line of its own by the exclusion marker looks for no slot",
       R"({"product": 5, "quantity": 1000, "pairing": 0}, {"product": 6, "quantity": 1000},
          {"product": 5, "quantity": 2000, "pairing": -1, "no_merge": 1})",
       {"1.000", "1.000", "2.000"}, 0},
      {"a slot opened by the exclusion marker still takes later lines",
       R"({"product": 5, "quantity": 1000, "pairing": 0, "no_merge": 1},
          {"product": 6, "quantity": 1000}, {"product": 5, "quantity": 2000, "pairing": -1})",
       {"1.000", "1.000", "2.000"}, 1},
      {"equal lines one after the other",
       R"({"product": 5, "quantity": 1000, "pairing": 0},
          {"product": 5, "quantity": 2000, "pairing": -1}, {"product": 6, "quantity": 1000})",
       {"3.000", "1.000"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setup.failAllocAt = 1;  // the document's work area
    StartWithData(DataSet(Document(103, "FV 1", c.lines)));
    exporter->ScanDocuments103();
    EXPECT_EQ(Stats().allocFailures, 1);
    EXPECT_EQ(Quantities(), c.quantities);
    EXPECT_EQ(exporter->RowsDropped, c.rowsDropped);
  }
}

TEST_F(ScanTest, WhenTheWorkAreaCannotGrowItsSlotsBecomeRowsAndTheScanGoesOn) {
  std::string lines;
  for (int i = 1; i <= 5002; ++i)
    lines += (i > 1 ? "," : "") + std::string(R"({"product": )") + std::to_string(i) +
             R"(, "quantity": 1000})";
  // The allocation call that grows the area to twice its 365000 bytes: the one whose failure
  // asked for that much. Found by trying, so that the rows' and indexes' own blocks before it
  // may change without the test missing its point.
  int growth = 0;
  // Each round fails the n-th allocation and looks at the size refused, until one asked for 2 *
  // 365000 = 730000 bytes.
  for (int n = 1; n <= 50 && growth == 0; ++n) {
    setup.failAllocAt = n;
    StartWithData(DataSet(Document(103, "FV big", lines)));
    exporter->ScanDocuments103();
    if (Stats().smallestFailedAlloc == 2 * 365000u) growth = n;
  }
  ASSERT_NE(growth, 0);
  setup.failAllocAt = growth;
  StartWithData(DataSet(Document(103, "FV big", lines)));
  exporter->ScanDocuments103();
  EXPECT_EQ(Stats().allocFailures, 1);
  ASSERT_EQ(exporter->InvoiceLines.Count, 5002);
  const auto kept = InvoiceLinesOf(exporter->InvoiceLines);
  // The slots filled before the failure are written in order and the later lines follow them, so
  // the numbers run from 0001 to 5002 without a gap, a repeat or a swap.
  for (int32_t i = 0; i < 5002; ++i) {
    char expected[8];
    std::snprintf(expected, sizeof expected, "%04d", i + 1);
    ASSERT_EQ(kept[i].LineNumber, expected);
  }
  EXPECT_EQ(exporter->RowsDropped, 0) << "no line needed a slot that became a row early";

  // The same document with a last line that the first slot, a row by then, would have taken.
  lines += R"(, {"product": 1, "quantity": 1000, "pairing": -1})";
  // The setup still fails the same allocation, which works because the document differs only in
  // its last line. Product 1 is a row by then, so that line becomes row 5003 and the export counts
  // as incomplete.
  StartWithData(DataSet(Document(103, "FV big", lines)));
  exporter->ScanDocuments103();
  EXPECT_EQ(Stats().allocFailures, 1);
  EXPECT_EQ(exporter->InvoiceLines.Count, 5003);
  EXPECT_EQ(exporter->RowsDropped, 1);
}

TEST_F(ScanTest, EveryScanClosesWhatItOpensAndDestroysBothCursors) {
  StartWithFixture("period.json");
  ScanBoth();
  torvel::TableStats stats = torvel::GetTableStats();
  // One header scan per family and one line scan per document in the period.
  EXPECT_EQ(stats.queryOpens, 2 + 4);
  EXPECT_EQ(stats.queryCloses, stats.queryOpens);
  // Two cursors for each of the two scans, each destroyed once, however many documents the line
  // cursor was opened for.
  EXPECT_EQ(stats.queryDestroys, 4);
  EXPECT_EQ(stats.openQueries, 0);
  EXPECT_EQ(stats.undestroyedCursors, 0);
}

TEST_F(ScanTest, NoDocumentsGiveNoRows) {
  StartWithData("{}");
  ScanBoth();
  EXPECT_EQ(exporter->InvoiceHeaders.Count + exporter->InvoiceLines.Count + exporter->Customers.Count, 0);
  // The cursors are destroyed even when there was no document to read lines for.
  EXPECT_EQ(torvel::GetTableStats().queryDestroys, 4);
}

}  // namespace
}  // namespace zolt

// A fixture for the data collection tests: a host loaded with a small data set, an export object
// whose tables are open, and options that select every warehouse and group for one period.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "export/export_object.h"
#include "tests/unit/harness.h"

namespace zolt::testing {

class CollectTest : public HostTest {
 protected:
  void TearDown() override;

  // Loads the data set (JSON text, or a file of tests/fixtures) and opens the tables.
  void StartWithData(const std::string& json);
  void StartWithFixture(const std::string& name);

  // Period as host dates "YYYYMMDD"; the default is 2024-03-01 to 2024-03-07.
  void SetPeriod(const char* from, const char* to);

  // Replaces the host's category choice, as the category picker does.
  static void ExcludeCategories(const std::vector<int32_t>& categories);

  template <typename Row>
  static const Row& RowAt(const RecArray& rows, int32_t i) {
    return zolt::RowAt<Row>(rows, i);
  }
  std::unique_ptr<CExportZOLT> exporter;
};

// One text field of every row: ZOLT_COLUMN(rows, InvoiceLineRow, LineNumber) and so on.
template <typename Row>
std::vector<std::string> TextColumn(const RecArray& rows, std::size_t offset) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < rows.Count; ++i)
    out.emplace_back(RowAt(rows, i, sizeof(Row)) + offset);
  return out;
}
#define ZOLT_COLUMN(rows, Row, Field) \
  ::zolt::testing::TextColumn<Row>(rows, offsetof(Row, Field))

// Mazovia text of a UTF-8 literal, for comparing row fields.
std::string Mz(const std::string& utf8);

}  // namespace zolt::testing

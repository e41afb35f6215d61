/*
 * Starts the host on a small data set and leaves an export object ready to collect from it. The
 * JSON text goes to a file in the test's home folder, the host starts on it, and only then are the
 * export object made and its tables opened.
 */
#include "tests/unit/collect_fixture.h"

#include "contract/host_calls.h"
#include "host/screen/codepage.h"
#include "host/torvel/state.h"

namespace zolt::testing {

std::string Mz(const std::string& utf8) {
  std::string out, bad;
  EXPECT_TRUE(torvel::codepage::Utf8ToMazovia(utf8, &out, &bad)) << bad;
  return out;
}

void CollectTest::ExcludeCategories(const std::vector<int32_t>& categories) {
  torvel::SetExcludedCategories(categories);
}

void CollectTest::StartWithData(const std::string& json) {
  // Static, because setup.dataFile keeps only a pointer into this string after the call returns.
  static std::string path;
  path = home + "/data.json";
  WriteFile(path, json);
  setup.dataFile = path.c_str();
  StartHost();
  exporter = std::make_unique<CExportZOLT>(0);
  ASSERT_EQ(exporter->OpenHostTables(), 0);
  SetPeriod("20240301", "20240307");
  for (auto& w : exporter->Options.WarehouseSelection) w = 1;
  for (auto& g : exporter->Options.GroupSelection) g = 1;
}

void CollectTest::StartWithFixture(const std::string& name) {
  StartWithData(ReadFile(SourcePath("tests/fixtures/" + name)));
}

void CollectTest::SetPeriod(const char* from, const char* to) {
  // Nine bytes are the eight digits and the terminator.
  std::memcpy(exporter->Options.DateFrom, from, 9);
  std::memcpy(exporter->Options.DateTo, to, 9);
}

void CollectTest::TearDown() { exporter.reset(); }

}  // namespace zolt::testing

// The export period as the writer checks it: an end that is not a date the host can show writes
// nothing and says which end; a first day after the last exports as it stands (nothing is found
// in it), and the summary says so in words.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "export/export_object.h"
#include "tests/unit/harness.h"
#include "tests/unit/sample_export.h"

namespace zolt {
namespace {

constexpr char kStartNotADate[] =
    "Początek okresu eksportu nie jest datą!\n"
    "Eksport nie został wykonany: popraw okres i powtórz eksport.";
constexpr char kEndNotADate[] =
    "Koniec okresu eksportu nie jest datą!\n"
    "Eksport nie został wykonany: popraw okres i powtórz eksport.";
constexpr char kNeitherIsADate[] =
    "Początek i koniec okresu eksportu nie są datami!\n"
    "Eksport nie został wykonany: popraw okres i powtórz eksport.";

class ExportPeriodTest : public testing::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    setup.today = "2024-03-11";
    setup.now = "08:30:00";
    StartHost();
    exporter = std::make_unique<CExportZOLT>(0);
    ASSERT_EQ(exporter->OpenHostTables(), 0);
    std::strcpy(exporter->Options.OurSymbol, "HURTEX");
    outputPath = home + "/eksport";
    std::strcpy(exporter->Options.OutputPath, outputPath.c_str());
  }
  void TearDown() override { exporter.reset(); }

  // The period's two fields as the dialog leaves them: at most 8 characters and a NUL.
  void SetPeriod(const char* from, const char* to) {
    std::memset(exporter->Options.DateFrom, 0, sizeof exporter->Options.DateFrom);
    std::memset(exporter->Options.DateTo, 0, sizeof exporter->Options.DateTo);
    std::memcpy(exporter->Options.DateFrom, from, strnlen(from, 8));
    std::memcpy(exporter->Options.DateTo, to, strnlen(to, 8));
  }

  std::vector<std::string> LogEntries() const {
    const std::string log = home + "/ExportZOLT.log";
    if (!std::filesystem::exists(log)) return {};
    return testing::LogEntries(testing::ReadFile(log));
  }

  std::unique_ptr<CExportZOLT> exporter;
  std::string outputPath;
};

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST_F(ExportPeriodTest, AnEndThatIsNotADateWritesNothingAndSaysWhichEnd) {
  struct Case {
    const char* from;
    const char* to;
    const char* told;
  };
  const Case cases[] = {
      {"04.03.20", "20240310", kStartNotADate},  // the display form, cut to eight characters
      {"2024ab99", "20240310", kStartNotADate},
      {"", "20240310", kStartNotADate},
      {"20240230", "20240310", kStartNotADate},  // no such day
      {"20240304", "2024031", kEndNotADate},
      {"20240304", "10.03.24", kEndNotADate},
      {"20241304", "1.3.2024", kNeitherIsADate},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " .. " + c.to);
    std::filesystem::remove(home + "/ExportZOLT.log");
    SetPeriod(c.from, c.to);
    EXPECT_EQ(exporter->WriteExportFiles(), 1);
    EXPECT_FALSE(std::filesystem::exists(outputPath));
    const auto entries = LogEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(EndsWith(entries[0], c.told)) << entries[0];
  }
}

TEST_F(ExportPeriodTest, APeriodThatStartsAfterItsEndIsExportedAndTheSummarySaysSo) {
  const std::string note =
      "\n\nOkres od 10.03.2024 do 04.03.2024 zaczyna się po swoim końcu:\n"
      "eksport nie zawiera żadnego dokumentu.";
  SetPeriod("20240310", "20240304");
  EXPECT_EQ(exporter->WriteExportFiles(), 0);
  auto entries = LogEntries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_TRUE(EndsWith(entries[0], note)) << entries[0];
  // The summary before the note is whole: six rows, as the host and the checker read it.
  const auto summary = testing::ParseSummary(entries[0]);
  ASSERT_TRUE(summary.has_value());
  EXPECT_EQ(summary->size(), 6u);
  EXPECT_TRUE(std::filesystem::exists(outputPath + "/HURTEX_11-03-2024/INFO.TXT"));

  // One day, and a period the right way round, get no note.
  for (const char* to : {"20240310", "20240311"}) {
    SCOPED_TRACE(to);
    std::filesystem::remove(home + "/ExportZOLT.log");
    SetPeriod("20240310", to);
    EXPECT_EQ(exporter->WriteExportFiles(), 0);
    entries = LogEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].find("Okres od"), std::string::npos) << entries[0];
    EXPECT_TRUE(EndsWith(entries[0], "INFO.TXT\x01\t     1 pozycja")) << entries[0];
  }
}

}  // namespace
}  // namespace zolt

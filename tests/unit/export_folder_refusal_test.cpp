// Options that name no usable export folder: an output path of nothing but blanks (which would
// put the export folder in the root of the drive), or a control character in the path or the
// symbol. The run makes no folder, writes no file and sends no summary, and says why in the log,
// in the host's automatic mode (options from the file) and in an interactive run (the dialog's
// answer) alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "contract/export_options.h"
#include "tests/unit/harness.h"
#include "tests/unit/sample_export.h"

namespace zolt {
namespace {

constexpr char kNoPath[] =
    "Nie podano ścieżki eksportu!\nEksport nie został wykonany: wpisz ścieżkę w opcjach eksportu.";
constexpr char kControl[] =
    "Symbol albo ścieżka eksportu zawiera znaki sterujące!\n"
    "Eksport nie został wykonany: popraw je w opcjach eksportu.";

// Where an empty output path would have put the export of 11 March 2024 (the process runs as
// whoever runs the tests, so the root may well be writable).
const char* const kRootFolders[] = {"/HURTEX_11-03-2024", "/_11-03-2024", "/HUR"};

struct RefusalCase {
  const char* name;
  const char* symbol;  // bytes, as the options file or the dialog holds them
  const char* path;
  const char* told;
};

const RefusalCase kCases[] = {
    {"empty path", "HURTEX", "", kNoPath},
    {"blanks only", "HURTEX", "    ", kNoPath},
    {"empty symbol and path", "", "", kNoPath},
    {"line feed in the symbol", "HUR\nTEX", "eksport", kControl},
    {"markup bytes in the symbol", "HUR\x01\x02\x05TEX", "eksport", kControl},
    {"tab in the path", "HURTEX", "eks\tport", kControl},
    {"carriage return ending the path", "HURTEX", "eksport\r", kControl},
};

std::string OptionsFile(const char* symbol, const char* path) {
  ExportOptions options{};
  std::strcpy(options.DateFrom, "20240304");
  std::strcpy(options.DateTo, "20240310");
  std::strcpy(options.OurSymbol, symbol);
  std::strcpy(options.OutputPath, path);
  for (uint16_t& w : options.WarehouseSelection) w = 1;
  for (uint16_t& g : options.GroupSelection) g = 1;
  return std::string(reinterpret_cast<const char*>(&options), sizeof options);
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class ExportFolderRefusalTest : public testing::HostTest {
 protected:
  void TearDown() override {
    for (const char* folder : kRootFolders) std::filesystem::remove_all(folder);
  }
};

TEST_F(ExportFolderRefusalTest, NoFolderNoFileNoSummaryAndOneMessageInTheLog) {
  testing::SampleExport runner(home);
  for (const RefusalCase& c : kCases) {
    for (int autoMode : {1, 0}) {
      SCOPED_TRACE(std::string(c.name) + (autoMode ? ", automatic" : ", interactive"));
      const std::string options = OptionsFile(c.symbol, c.path);
      const testing::ExportOutcome o = runner.Run([&](TorvelSetup& s) {
        s.autoMode = autoMode;
        if (autoMode) {
          // The run reads the options an earlier run would have left in the host's folder.
          testing::WriteFile(std::string(s.home) + "/ExportZOLT.dat", options);
        } else {
          s.symbol = c.symbol;  // typed into the dialog
          s.path = c.path;
        }
      });
      ASSERT_TRUE(o.commandRan);
      ASSERT_FALSE(o.logEntries.empty());
      const std::string suffix = autoMode ? "" : " (z menu)";
      EXPECT_TRUE(EndsWith(o.logEntries.back(), std::string(c.told) + suffix)) << o.logEntries.back();
      for (const std::string& entry : o.logEntries)
        EXPECT_EQ(entry.find("EXPORT:"), std::string::npos) << entry;
      EXPECT_EQ(std::count(o.messages.begin(), o.messages.end(), c.told), autoMode ? 0 : 1);

      // Only what the host keeps in its folder; the options as given are kept for next time.
      std::vector<std::string> expected = {"ExportZOLT.dat", "ExportZOLT.log", "transcript.jsonl"};
      if (!autoMode) expected.insert(expected.begin() + 2, "TORVEL.INI");
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(o.homeEntries, expected);
      for (const char* folder : kRootFolders)
        EXPECT_FALSE(std::filesystem::exists(folder)) << folder;
      EXPECT_EQ(o.stats.liveBlocks, o.liveBlocksBefore);
      EXPECT_EQ(o.stats.openStreams, 0);
    }
  }
}

// What is refused is only what breaks: a path with a blank among other characters, or Polish
// letters in the symbol, export as before.
TEST_F(ExportFolderRefusalTest, UnusualButUsableOptionsStillExport) {
  testing::SampleExport runner(home);
  const testing::ExportOutcome clean = runner.Run();
  ASSERT_EQ(clean.files.size(), 6u);
  const std::string output = home + "/eks port";
  const testing::ExportOutcome o = runner.Run([&](TorvelSetup& s) {
    s.symbol = "HURTEX";
    s.path = output.c_str();
  });
  ASSERT_FALSE(o.logEntries.empty());
  EXPECT_NE(o.logEntries.back().find("EXPORT:"), std::string::npos) << o.logEntries.back();
  EXPECT_TRUE(testing::FileExists(output + "/HURTEX_11-03-2024/INFO.TXT"));
}

}  // namespace
}  // namespace zolt

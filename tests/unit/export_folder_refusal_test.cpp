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
// The refusals name the symbol or the path as given, a control character shown as "?".
std::string SymbolRefused(const std::string& shown) {
  return "Symbol \"" + shown + "\" nie może być nazwą folderu eksportu!\n"
         "Symbol nie może zawierać znaków \\ / : * ? \" < > | ani znaków sterujących, a jego "
         "litery muszą istnieć w stronie kodowej Windows-1250.\n"
         "Eksport nie został wykonany: popraw symbol w opcjach eksportu.";
}
std::string PathRefused(const std::string& shown) {
  return "Ścieżka eksportu \"" + shown + "\" zawiera znak, którego nie może mieć nazwa folderu!\n"
         "Ścieżka nie może zawierać znaków * ? \" < > | ani znaków sterujących, a jej litery "
         "muszą istnieć w stronie kodowej Windows-1250.\n"
         "Eksport nie został wykonany: popraw ścieżkę w opcjach eksportu.";
}

// Where an empty output path would have put the export of 11 March 2024 (the process runs as
// whoever runs the tests, so the root may well be writable).
const char* const kRootFolders[] = {"/HURTEX_11-03-2024", "/_11-03-2024", "/HUR"};

struct RefusalCase {
  std::string name;
  std::string symbol;  // bytes, as the options file or the dialog holds them
  std::string path;
  std::string told;
};

std::vector<RefusalCase> Cases() {
  std::vector<RefusalCase> cases = {
      {"empty path", "HURTEX", "", kNoPath},
      {"blanks only", "HURTEX", "    ", kNoPath},
      {"empty symbol and path", "", "", kNoPath},
      {"line feed in the symbol", "HUR\nTEX", "eksport", SymbolRefused("HUR?TEX")},
      {"markup bytes in the symbol", "HUR\x01\x02\x05TEX", "eksport", SymbolRefused("HUR???TEX")},
      {"DEL in the symbol", "HUR\x7fTEX", "eksport", SymbolRefused("HUR?TEX")},
      {"a symbol that climbs out of the path", "..\\..\\X", "eksport",
       SymbolRefused("..\\..\\X")},
      {"a symbol that is a drive", "C:X", "eksport", SymbolRefused("C:X")},
      {"tab in the path", "HURTEX", "eks\tport", PathRefused("eks?port")},
      {"carriage return ending the path", "HURTEX", "eksport\r", PathRefused("eksport?")},
      {"DEL in the path", "HURTEX", "eks\x7fport", PathRefused("eks?port")},
  };
  // Each character no Windows file name holds, in the symbol and in the path (where "\\", "/"
  // and ":" separate folders and name a drive, so are taken).
  for (const char c : std::string("\\/:*?\"<>|")) {
    const std::string symbol = std::string("HUR") + c + "TEX";
    cases.push_back({"symbol with " + std::string(1, c), symbol, "eksport", SymbolRefused(symbol)});
    if (std::string("\\/:").find(c) != std::string::npos) continue;
    const std::string path = std::string("eks") + c + "port";
    cases.push_back({"path with " + std::string(1, c), "HURTEX", path, PathRefused(path)});
  }
  return cases;
}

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
  for (const RefusalCase& c : Cases()) {
    for (int autoMode : {1, 0}) {
      SCOPED_TRACE(c.name + (autoMode ? ", automatic" : ", interactive"));
      const std::string options = OptionsFile(c.symbol.c_str(), c.path.c_str());
      const testing::ExportOutcome o = runner.Run([&](TorvelSetup& s) {
        s.autoMode = autoMode;
        if (autoMode) {
          // The run reads the options an earlier run would have left in the host's folder.
          testing::WriteFile(std::string(s.home) + "/ExportZOLT.dat", options);
        } else {
          s.symbol = c.symbol.c_str();  // typed into the dialog
          s.path = c.path.c_str();
        }
      });
      ASSERT_TRUE(o.commandRan);
      ASSERT_FALSE(o.logEntries.empty());
      const std::string suffix = autoMode ? "" : " (z menu)";
      EXPECT_TRUE(EndsWith(o.logEntries.back(), c.told + suffix)) << o.logEntries.back();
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
      // "..\\..\\X" from the output path "eksport" in the home: the home's parent.
      EXPECT_FALSE(std::filesystem::exists(
          std::filesystem::path(home).parent_path() / "X_11-03-2024"));
      EXPECT_EQ(o.stats.liveBlocks, o.liveBlocksBefore);
      EXPECT_EQ(o.stats.openStreams, 0);
    }
  }
}

// A Mazovia letter that Windows-1250 lacks (here "à", Mazovia 0x85) would reach the disk as "?":
// refused in the symbol and in the path. The notice shows the letter; the log, in Windows-1250,
// has the "?" the disk would have had.
TEST_F(ExportFolderRefusalTest, ALetterTheHostsFileNamesCannotHoldIsRefused) {
  testing::SampleExport runner(home);
  // From an options file (automatic run): the symbol; typed into the dialog: the path.
  const testing::ExportOutcome fromFile = runner.Run(
      [&](TorvelSetup& s) { s.autoMode = 1; }, "", OptionsFile("HUR\x85TEX", "eksport"));
  ASSERT_FALSE(fromFile.logEntries.empty());
  EXPECT_TRUE(EndsWith(fromFile.logEntries.back(), SymbolRefused("HUR?TEX")))
      << fromFile.logEntries.back();
  EXPECT_FALSE(testing::FileExists(fromFile.home + "/eksport"));

  std::string typedPath;
  const testing::ExportOutcome typed = runner.Run([&](TorvelSetup& s) {
    typedPath = std::string(s.home) + "/eksàport";
    s.path = typedPath.c_str();
  });
  ASSERT_FALSE(typed.logEntries.empty());
  const std::string shown = typed.home + "/eksàport", logged = typed.home + "/eks?port";
  EXPECT_TRUE(EndsWith(typed.logEntries.back(), PathRefused(logged) + " (z menu)"))
      << typed.logEntries.back();
  EXPECT_EQ(std::count(typed.messages.begin(), typed.messages.end(), PathRefused(shown)), 1);
  EXPECT_FALSE(testing::FileExists(typed.home + "/eks?port"));
  EXPECT_FALSE(testing::FileExists(shown));
}

// What is refused is only what breaks: a path with a blank among other characters, a drive
// colon and both separators, or Polish letters in the symbol, export as before.
TEST_F(ExportFolderRefusalTest, UnusualButUsableOptionsStillExport) {
  testing::SampleExport runner(home);
  const testing::ExportOutcome clean = runner.Run();
  ASSERT_EQ(clean.files.size(), 6u);
  struct Case {
    std::string path;  // typed
    const char* symbol;
    std::string folder;  // the export folder on the disk
  } cases[] = {
      {home + "/eks port", "HURTEX", home + "/eks port/HURTEX_11-03-2024"},
      {home + "/a:b\\c", "HURTEX", home + "/a:b/c/HURTEX_11-03-2024"},
      {home + "/eksport", "ŁÓDŹ ąęś", home + "/eksport/ŁÓDŹ ąęś_11-03-2024"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    const testing::ExportOutcome o = runner.Run([&](TorvelSetup& s) {
      s.symbol = c.symbol;
      s.path = c.path.c_str();
    });
    ASSERT_FALSE(o.logEntries.empty());
    EXPECT_NE(o.logEntries.back().find("EXPORT:"), std::string::npos) << o.logEntries.back();
    EXPECT_TRUE(testing::FileExists(c.folder + "/INFO.TXT"));
  }
}

}  // namespace
}  // namespace zolt

// LogMessage: the notice in interactive runs and the stamped line in the export log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "contract/mazovia.h"
#include "export/export_object.h"
#include "tests/unit/harness.h"
#include "tests/unit/slot_override.h"

namespace zolt {
namespace {

// Each test starts the host with a fixed clock, builds an exporter with a mode number, logs
// through it and compares the log file byte for byte. Where notices matter, the host's message box
// slot is first pointed at a recorder, which appends to a shared list, so an unexpected notice is
// caught as well. The list outlives a test, so the fixture empties it before each one.
struct Notice {
  std::string title, text;
  int32_t style;
};
std::vector<Notice> g_notices;

// Installed through a cast to void*, so the compiler cannot check that its signature and calling
// convention match the slot's.
int32_t ZOLT_CDECL RecordingMessageBox(const char* title, const char* text, int32_t style) {
  g_notices.push_back({title, text, style});
  return 1;
}

class LogTest : public testing::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    // Set before the test calls StartHost; they give the stamp 20240301-09:15:42.
    setup.today = "2024-03-01";
    setup.now = "09:15:42";
    g_notices.clear();
  }
  std::string Log() { return testing::ReadFile(home + "/ExportZOLT.log"); }
};

constexpr auto kPolish = mazovia::Encode("Błąd utworzenia pliku w ścieżce.");

TEST_F(LogTest, AutomaticRunLogsTheBareLineAndShowsNoNotice) {
  StartHost();
  testing::SlotOverride box(kSlot_HostMessageBox, reinterpret_cast<void*>(&RecordingMessageBox));
  CExportZOLT exporter(0);
  exporter.LogMessage("Eksport zakonczony");
  EXPECT_TRUE(g_notices.empty());
  EXPECT_EQ(Log(), "20240301-09:15:42 Eksport zakonczony\r\n");
}

TEST_F(LogTest, InteractiveRunShowsUwagaInMazoviaAndLogsWindows1250WithTheMenuSuffix) {
  StartHost();
  testing::SlotOverride box(kSlot_HostMessageBox, reinterpret_cast<void*>(&RecordingMessageBox));
  CExportZOLT exporter(1);
  exporter.LogMessage(kPolish.c_str());
  ASSERT_EQ(g_notices.size(), 1u);
  EXPECT_EQ(g_notices[0].title, "Uwaga");
  EXPECT_EQ(g_notices[0].style, 1);
  // Mazovia: ł 0x92, ą 0x86, ś 0x9E, ż 0xA7.
  EXPECT_EQ(g_notices[0].text, "B\x92\x86" "d utworzenia pliku w \x9E" "cie\xA7" "ce.");
  // Windows-1250: ł 0xB3, ą 0xB9, ś 0x9C, ż 0xBF.
  EXPECT_EQ(Log(), "20240301-09:15:42 B\xB3\xB9" "d utworzenia pliku w \x9C" "cie\xBF" "ce. (z menu)\r\n");
}

TEST_F(LogTest, OnlyInteractiveOneCountsAsInteractive) {
  StartHost();
  testing::SlotOverride box(kSlot_HostMessageBox, reinterpret_cast<void*>(&RecordingMessageBox));
  // Nonzero but not 1: neither the notice nor the menu suffix appears.
  CExportZOLT exporter(2);
  exporter.LogMessage("x");
  EXPECT_TRUE(g_notices.empty());
  EXPECT_EQ(Log(), "20240301-09:15:42 x\r\n");
}

TEST_F(LogTest, ALineBreakInsideTheMessageStaysInItsOneLine) {
  StartHost();
  CExportZOLT exporter(0);
  exporter.LogMessage("pierwsza\n druga");
  exporter.LogMessage("trzecia");
  // The inner "\n" stays bare, while CR LF ends each entry; the second call appends.
  EXPECT_EQ(Log(), "20240301-09:15:42 pierwsza\n druga\r\n20240301-09:15:42 trzecia\r\n");
}

TEST_F(LogTest, AMessageTooLongForTheLineIsCutKeepingStampAndSuffix) {
  StartHost();
  testing::SlotOverride box(kSlot_HostMessageBox, reinterpret_cast<void*>(&RecordingMessageBox));
  CExportZOLT exporter(1);
  const std::string longMessage(5000, 'A');
  exporter.LogMessage(longMessage.c_str());
  const std::string prefix = "20240301-09:15:42 ", suffix = " (z menu)\r\n";
  std::string log = Log();
  ASSERT_EQ(log.size(), 4095u + 2u);  // the whole 4096-byte line buffer, then CR LF
  EXPECT_EQ(log.substr(0, prefix.size()), prefix);
  EXPECT_EQ(log.substr(log.size() - suffix.size()), suffix);
  // The message alone gives way: 4095 - 18 for the stamp - 9 for " (z menu)" leaves 4068 letters.
  EXPECT_EQ(log.substr(prefix.size(), log.size() - prefix.size() - suffix.size()),
            std::string(4095 - prefix.size() - 9, 'A'));
  ASSERT_EQ(g_notices.size(), 1u);
  EXPECT_EQ(g_notices[0].text, longMessage);  // the notice shows it whole
}

}  // namespace
}  // namespace zolt

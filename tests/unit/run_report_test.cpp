// What the reference host makes of the plug-in's log lines for the host program: which run sent
// the summary or the incomplete-export notice, and the messages quoted for standard error.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/torvel/services.h"
#include "tests/unit/harness.h"

namespace zolt {
namespace {

constexpr const char* kStamp = "20240301-12:00:00 ";
constexpr const char* kSummary =
    "EXPORT:\n\x01tl3p70\x01\x02" "A\\ODBIORCY.TXT\x01\t     0 pozycji\n"
    "\x01tl3p70\x01\x02" "A\\INFO.TXT\x01\t     1 pozycja";
// Windows-1250, as the plug-in converts its log lines.
constexpr const char* kNotice =
    "Zabrak\xB3o pami\xEA" "ci programu: eksport jest niekompletny!\nPowt\xF3rz eksport.";
constexpr const char* kNoticeQuoted =
    "the plug-in says: \"Zabrak\u0142o pami\u0119ci programu: eksport jest niekompletny!\\n"
    "Powt\u00F3rz eksport.\"";
constexpr const char* kFileError = "B\xB3\xB9" "d utworzenia pliku w \x9C" "cie\xBF" "ce.";
constexpr const char* kFileErrorQuoted =
    "the plug-in says: \"B\u0142\u0105d utworzenia pliku w \u015Bcie\u017Cce.\"";

class RunReportTest : public testing::HostTest {};

TEST_F(RunReportTest, LogLinesTellSummaryNoticeAndMessages) {
  struct Case {
    std::string message;
    int32_t summaries, incomplete;
    std::vector<std::string> notes;
  } cases[] = {
      {kSummary, 1, 0, {}},
      {kSummary + std::string(" (z menu)"), 1, 0, {}},
      {kSummary + std::string("\n\n") + kNotice, 1, 1, {kNoticeQuoted}},
      {kNotice + std::string(" (z menu)"), 0, 1, {kNoticeQuoted}},
      {kFileError + std::string("\n\n") + kNotice, 0, 1,
       {std::string("the plug-in says: \"B\u0142\u0105d utworzenia pliku w \u015Bcie\u017Cce.\\n\\n") +
        std::string(kNoticeQuoted).substr(19)}},
      {kFileError, 0, 0, {kFileErrorQuoted}},
      {"tab\tquote\"back\\slash\x01", 0, 0,
       {"the plug-in says: \"tab\\tquote\\\"back\\\\slash\\x01\""}},
  };
  StartHost();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(Torvel_HostAppendLog("ExportZOLT.log", (kStamp + c.message).c_str()), 1);
    TorvelRunReport report{};
    TorvelTakeRunReport(&report);
    EXPECT_EQ(report.summaries, c.summaries);
    EXPECT_EQ(report.incompleteNotices, c.incomplete);
    EXPECT_EQ(report.failedAppends, 0);
    EXPECT_EQ(report.unstoredSummaries, 0);
    std::vector<std::string> notes;
    char note[1024];
    while (TorvelTakeNote(note, sizeof note)) notes.push_back(note);
    EXPECT_EQ(notes, c.notes);
  }
}

TEST_F(RunReportTest, AnAppendThatFailsIsToldAndCounted) {
  StartHost();
  ASSERT_TRUE(std::filesystem::create_directory(home + "/ExportZOLT.log"));
  EXPECT_EQ(Torvel_HostAppendLog("ExportZOLT.log", (kStamp + std::string(kSummary)).c_str()), 0);
  TorvelRunReport report{};
  TorvelTakeRunReport(&report);
  EXPECT_EQ(report.summaries, 1);  // sent, though not stored
  EXPECT_EQ(report.failedAppends, 1);
  EXPECT_EQ(report.unstoredSummaries, 1);  // so the run did not complete its export
  char note[1024];
  ASSERT_EQ(TorvelTakeNote(note, sizeof note), 1);
  EXPECT_STREQ(note, "ExportZOLT.log: a line was not appended (it is a folder)");
  EXPECT_EQ(TorvelTakeNote(note, sizeof note), 0);

  // Any other line that fails is a failed append, not a lost export.
  EXPECT_EQ(Torvel_HostAppendLog("ExportZOLT.log", (kStamp + std::string(kFileError)).c_str()), 0);
  TorvelTakeRunReport(&report);
  EXPECT_EQ(report.failedAppends, 1);
  EXPECT_EQ(report.unstoredSummaries, 0);
}

}  // namespace
}  // namespace zolt

// The reference host's settings store and what it shows a user: the services the plug-in's shell
// relies on (HostProfileV, HostNoticeBox, HostMessageBox, HostAlertF) and their transcript.
#include <gtest/gtest.h>

#include <cstdarg>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/torvel/services.h"
#include "tests/unit/harness.h"

namespace zolt {
namespace {

// Drives the reference host's settings store and its user messages through their entry points and
// checks the text they leave behind. Profile turns its variable arguments into the va_list the
// host takes: mode 2 writes a formatted value, mode 1 scans one back through pointers, and 0 means
// success. The settings tests compare TORVEL.INI in the run's folder; the output tests compare a
// transcript of one JSON object per line, or captured standard output. The folder, transcript and
// quiet setting are put into setup before StartHost.
int16_t Profile(int32_t mode, const char* section, const char* key, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int16_t result = Torvel_HostProfileV(mode, section, key, format, args);
  va_end(args);
  return result;
}

class SettingsStoreTest : public testing::HostTest {
 protected:
  // Built from home at each call, so it follows a test that moves to another folder.
  std::string Ini() const { return home + "/TORVEL.INI"; }
};

TEST_F(SettingsStoreTest, WrittenValuesReadBackAndPersistAcrossConfigurations) {
  StartHost();
  EXPECT_EQ(Profile(2, "ExportZOLT", "Pytaj", "%d", 1), 0);
  EXPECT_EQ(Profile(2, "ExportZOLT", "Nazwa", "%s-%d", "abc", 7), 0);
  EXPECT_EQ(Profile(2, "Inna", "Pytaj", "%d", 5), 0);
  EXPECT_EQ(Profile(2, "ExportZOLT", "Pytaj", "%d", -3), 0) << "replaces the entry";

  StartHost();  // a new host run on the same folder
  int value = 0;
  EXPECT_EQ(Profile(1, "ExportZOLT", "Pytaj", "%d", &value), 0);
  EXPECT_EQ(value, -3);
  EXPECT_EQ(Profile(1, "exportzolt", "PYTAJ", "%d", &value), 0) << "names ignore case";
  EXPECT_EQ(Profile(1, "Inna", "Pytaj", "%d", &value), 0);
  EXPECT_EQ(value, 5);
  char text[16] = {};
  int number = 0;
  // The width in %3s stops the text before the dash. A plain %s would take all of "abc-7" and
  // leave nothing for the number.
  EXPECT_EQ(Profile(1, "ExportZOLT", "Nazwa", "%3s-%d", text, &number), 0);
  EXPECT_STREQ(text, "abc");
  EXPECT_EQ(number, 7);
  // The rewritten Pytaj keeps its place ahead of Nazwa, and the equally named key in the other
  // section is untouched.
  EXPECT_EQ(testing::ReadFile(Ini()),
            "[ExportZOLT]\nPytaj=-3\nNazwa=abc-7\n\n[Inna]\nPytaj=5\n");
}

struct ReadFailureCase {
  const char* name;
  const char* file;  // null: no settings file
};

const ReadFailureCase kReadFailures[] = {
    {"no file", nullptr},
    {"no such section", "[Inna]\nPytaj=1\n"},
    {"key only in another section", "[Inna]\nPytaj=1\n[ExportZOLT]\nX=1\n"},
    {"value not a number", "[ExportZOLT]\nPytaj=tak\n"},
    {"empty value", "[ExportZOLT]\nPytaj=\n"},
};

TEST_F(SettingsStoreTest, ReadsThatFindNoValueFailAndLeaveTheTargetAlone) {
  for (const ReadFailureCase& c : kReadFailures) {
    SCOPED_TRACE(c.name);
    home = testing::MakeTempFolder();
    // setup.home points into the string's own buffer, so it is set again whenever home is
    // assigned. The fresh folder keeps one case's file from reaching the next.
    setup.home = home.c_str();
    if (c.file) testing::WriteFile(Ini(), c.file);
    StartHost();
    int value = 42;
    EXPECT_NE(Profile(1, "ExportZOLT", "Pytaj", "%d", &value), 0);
    // 42 is in none of the files, so finding it unchanged shows that a failed read stored nothing.
    EXPECT_EQ(value, 42);
  }
}

TEST_F(SettingsStoreTest, WindowsLineEndsAndOtherLinesAreKept) {
  testing::WriteFile(Ini(), "; host settings\r\n[ExportZOLT]\r\nPytaj=0\r\n[Inna]\r\nA=1\r\n");
  StartHost();
  int value = -1;
  EXPECT_EQ(Profile(1, "ExportZOLT", "Pytaj", "%d", &value), 0);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(Profile(2, "ExportZOLT", "Pytaj", "%d", 1), 0);
  // Writing one value rewrites the line ends as plain newlines, while the comment line, the other
  // section and the order stay.
  EXPECT_EQ(testing::ReadFile(Ini()), "; host settings\n[ExportZOLT]\nPytaj=1\n[Inna]\nA=1\n");
}

TEST_F(SettingsStoreTest, ValueWithALineBreakIsRefused) {
  StartHost();
  // Stored as it is, this value would spill onto a second line and read back as the start of
  // section Inna.
  EXPECT_NE(Profile(2, "ExportZOLT", "Pytaj", "%s", "1\n[Inna]"), 0);
  EXPECT_FALSE(testing::FileExists(Ini()));
}

// ---- What a user sees ---------------------------------------------------------------------------

class UserOutputTest : public testing::HostTest {
 protected:
  std::vector<nlohmann::json> Transcript() {
    // Ends the host run, so a test calls this after its last message. The counters can still be
    // read afterwards.
    TorvelFinish();
    std::vector<nlohmann::json> events;
    std::ifstream in(transcriptFile);
    for (std::string line; std::getline(in, line);) events.push_back(nlohmann::json::parse(line));
    return events;
  }
  void StartWithTranscript(bool quiet) {
    // The path is kept in a member because setup holds only a pointer to its characters.
    transcriptFile = home + "/transcript.jsonl";
    setup.transcript = transcriptFile.c_str();
    setup.quiet = quiet ? 1 : 0;
    StartHost();
  }
  std::string transcriptFile;
};

TEST_F(UserOutputTest, NoticeStoresOneSoItIsShownOnce) {
  StartWithTranscript(true);
  int16_t value = 0;
  EXPECT_EQ(Torvel_HostNoticeBox(1668, &value, 0, "Tekst"), 1);
  EXPECT_EQ(value, 1);
  auto events = Transcript();
  ASSERT_EQ(events.size(), 1u);
  // The JSON library orders an object's keys by name when dumping, so this compares the content
  // and not the order in the transcript.
  EXPECT_EQ(events[0].dump(), R"({"kind":"notice","number":1668,"text":"Tekst"})");
  EXPECT_EQ(Stats().messages, 1);
}

TEST_F(UserOutputTest, AlertAppliesItsFormatToTheArguments) {
  StartWithTranscript(true);
  Torvel_HostAlertF(15000, "STOP!!!", "%s: %d/%hu %s", 0xF001, 0x6E2E, "Modul", -5,
                    static_cast<unsigned short>(30018), "koniec");
  auto events = Transcript();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["kind"], "alert");
  EXPECT_EQ(events[0]["box"], 15000);
  EXPECT_EQ(events[0]["title"], "STOP!!!");
  // 0xF001 must come out as 61441; carried as a signed 16-bit number it would be -4095.
  EXPECT_EQ(events[0]["style"], 0xF001);
  EXPECT_EQ(events[0]["help"], 0x6E2E);
  EXPECT_EQ(events[0]["text"], "Modul: -5/30018 koniec");
}

// Mazovia bytes of "Łódź": 0x9C 0xA2 0x64 0xA6.
const std::string kLodzMazovia = "\x9C\xA2\x64\xA6";

TEST_F(UserOutputTest, TranscriptKeepsMarkupAndShowsMazoviaAsUtf8) {
  StartWithTranscript(true);
  // The literal is split before the A because a hex escape takes every hex digit that follows it.
  const std::string text = "\x01tl18\x01" "A\t\x02" + kLodzMazovia + "\x01\x05!";
  Torvel_HostMessageBox("Uwaga", text.c_str(), 1);
  std::string raw = testing::ReadFile(transcriptFile);
  EXPECT_NE(raw.find(R"(\u0001tl18\u0001A\t\u0002Łódź\u0001\u0005!)"), std::string::npos) << raw;
  auto events = Transcript();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["title"], "Uwaga");
  EXPECT_EQ(events[0]["style"], 1);
}

struct ReadableCase {
  const char* name;
  std::string text;
  std::string shown;
};

// A pair of 0x01 bytes goes together with the text between them, so "tp25p40" vanishes. A 0x01
// without a partner loses only itself, which is why "a" and "b" both remain.
const ReadableCase kReadableCases[] = {
    {"plain", "abc", "abc\n"},
    {"layout directive dropped", "\x01tp25p40\x01" "A\tB", "A\tB\n"},
    {"emphasis markers dropped", "Modul \x02X\x01 nie", "Modul X nie\n"},
    {"column marks dropped", "a\x05" "b", "ab\n"},
    {"unclosed directive byte dropped alone", "a\x01" "b", "ab\n"},
    {"Mazovia shown as UTF-8", kLodzMazovia, "Łódź\n"},
};

TEST_F(UserOutputTest, StandardOutputShowsKindTitleAndReadableText) {
  StartWithTranscript(false);
  for (const ReadableCase& c : kReadableCases) {
    SCOPED_TRACE(c.name);
    ::testing::internal::CaptureStdout();
    Torvel_HostMessageBox("Uwaga", c.text.c_str(), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "[message] Uwaga\n  style: 1\n" + c.shown);
  }
}

TEST_F(UserOutputTest, QuietPrintsNothingButStillRecords) {
  StartWithTranscript(true);
  ::testing::internal::CaptureStdout();
  int16_t value = 0;
  Torvel_HostNoticeBox(1, &value, 0, "x");
  // Fetching the output also ends the capture, so whatever the host does when Transcript finishes
  // it is outside this check.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(Transcript().size(), 1u);
}

}  // namespace
}  // namespace zolt

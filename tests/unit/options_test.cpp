// The options file ExportZOLT.dat: LoadOptions and SaveOptions.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "export/export_object.h"
#include "host/screen/codepage.h"
#include "tests/unit/harness.h"

namespace zolt {
namespace {

using testing::FileExists;
using testing::ReadFile;
using testing::WriteFile;

// The two notices in the export log's code page (Windows-1250), as a user reads the log.
std::string InLog(const char* utf8) {
  std::string mazovia;
  EXPECT_TRUE(torvel::codepage::Utf8ToMazovia(utf8, &mazovia, nullptr));
  torvel::codepage::ConvertMazoviaToCp1250(mazovia.data(), mazovia.c_str());
  return mazovia;
}
const std::string kReadNotice =
    InLog("Błąd podczas czytania opcji raportu!\n Niektóre opcje zostaną zresetowane!");
const std::string kSaveNotice =
    InLog("Nie można otworzyc pliku z opcjami raportu!\n Niektóre opcje nie zostaną zapisane!");

// A file's worth of bytes that are easy to recognise: byte i is (i * 7 + 3) mod 251, with the
// text fields terminated.
std::string PatternBytes(std::size_t n) {
  std::string bytes(n, 0);
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>((i * 7 + 3) % 251);
  for (std::size_t end : {8u, 17u, 38u, 239u})
    if (end < n) bytes[end] = 0;
  return bytes;
}

std::string RecordBytes(const ExportOptions& o) {
  return std::string(reinterpret_cast<const char*>(&o), sizeof o);
}

class OptionsTest : public testing::HostTest {
 protected:
  std::string DatPath() { return home + "/ExportZOLT.dat"; }
  std::string Log() { return ReadFile(home + "/ExportZOLT.log"); }
};

TEST_F(OptionsTest, FileLengthDecidesBetweenTheWholeRecordAndTheReadNotice) {
  struct Case { std::size_t length; bool notice; } cases[] = {
      {1341, true}, {1342, false}, {1343, false}, {0, true}};
  for (const Case& c : cases) {
    StartHost();
    std::remove((home + "/ExportZOLT.log").c_str());
    WriteFile(DatPath(), PatternBytes(c.length));
    CExportZOLT exporter(0);
    std::memset(&exporter.Options, 0x55, sizeof exporter.Options);
    EXPECT_EQ(exporter.LoadOptions(), 1);
    std::string expected = c.notice ? std::string(1342, 0) : PatternBytes(1342);
    EXPECT_EQ(RecordBytes(exporter.Options), expected) << c.length;
    EXPECT_EQ(Log().find(kReadNotice) != std::string::npos, c.notice) << c.length << Log();
    EXPECT_EQ(Stats().openStreams, 0);
  }
}

TEST_F(OptionsTest, AMissingFileGivesAZeroRecordWithoutNotice) {
  StartHost();
  CExportZOLT exporter(0);
  std::memset(&exporter.Options, 0x55, sizeof exporter.Options);
  exporter.LoadOptions();
  EXPECT_EQ(RecordBytes(exporter.Options), std::string(1342, 0));
  EXPECT_FALSE(FileExists(home + "/ExportZOLT.log"));
}

// The file is outside input: a field without its terminator must not lead later copies past it.
TEST_F(OptionsTest, TextFieldsWithoutTerminatorAreEndedWithinTheirWidth) {
  StartHost();
  std::string bytes(1342, 'A');
  std::memcpy(&bytes[18], "SYM\0tail", 8);  // a terminated field keeps even its tail
  WriteFile(DatPath(), bytes);
  CExportZOLT exporter(0);
  exporter.LoadOptions();
  const ExportOptions& o = exporter.Options;
  EXPECT_EQ(std::string(o.DateFrom), std::string(8, 'A'));
  EXPECT_EQ(std::string(o.DateTo), std::string(8, 'A'));
  EXPECT_EQ(std::string(o.OurSymbol, 8), std::string("SYM\0tail", 8));
  EXPECT_EQ(o.OurSymbol[20], 'A');
  EXPECT_EQ(std::string(o.OutputPath), std::string(200, 'A'));
  EXPECT_EQ(o.WarehouseSelection[0], 0x4141);  // the selections are taken as they stand
}

TEST_F(OptionsTest, SavedFileIsTheWholeRecordByteForByte) {
  StartHost();
  CExportZOLT exporter(0);
  std::string pattern = PatternBytes(1342);
  std::memcpy(&exporter.Options, pattern.data(), pattern.size());
  std::strcpy(exporter.Options.OurSymbol, "AB");  // short text: the bytes after it stay
  std::string expected = RecordBytes(exporter.Options);
  EXPECT_EQ(exporter.SaveOptions(), 1);
  EXPECT_EQ(ReadFile(DatPath()), expected);
  EXPECT_EQ(ReadFile(DatPath()).size(), 1342u);
  EXPECT_FALSE(FileExists(home + "/ExportZOLT.log"));
}

TEST_F(OptionsTest, ASaveThatFailsGivesTheSaveNotice) {
  struct Case {
    const char *failOpen, *failWrite, *failClose;
    bool oldFileStays;
  } cases[] = {
      {"ExportZOLT.dat", nullptr, nullptr, true},    // cannot be opened: the old file stays
      {nullptr, "ExportZOLT.dat:1", nullptr, false},  // short write: never passes as saved
      {nullptr, nullptr, "exportzolt.dat", false},    // the close fails
  };
  for (const Case& c : cases) {
    setup.failOpen = c.failOpen;
    setup.failWrite = c.failWrite;
    setup.failClose = c.failClose;
    StartHost();
    std::remove((home + "/ExportZOLT.log").c_str());
    WriteFile(DatPath(), "old");
    CExportZOLT exporter(0);
    exporter.SaveOptions();
    EXPECT_NE(Log().find(kSaveNotice), std::string::npos) << Log();
    if (c.oldFileStays) {
      EXPECT_EQ(ReadFile(DatPath()), "old");
    }
    EXPECT_EQ(Stats().openStreams, 0);
  }
}

TEST_F(OptionsTest, ARecordSavedIsLoadedAgainUnchanged) {
  StartHost();
  CExportZOLT first(0);
  std::strcpy(first.Options.OurSymbol, "\x9C\xA3\x44\xA0");  // ŁÓDŹ
  std::strcpy(first.Options.OutputPath, "C:\\EKSPORT");
  first.Options.WarehouseSelection[5] = 1;
  first.Options.GroupSelection[450] = 1;
  first.SaveOptions();
  CExportZOLT second(0);
  second.LoadOptions();
  EXPECT_EQ(RecordBytes(second.Options), RecordBytes(first.Options));
}

}  // namespace
}  // namespace zolt

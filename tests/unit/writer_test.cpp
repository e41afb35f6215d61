// Writing the export: the six files in the export folder, the summary, and what a file that
// cannot be created or written leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "collect/rows.h"
#include "contract/host_calls.h"
#include "export/export_object.h"
#include "files/export_folder.h"
#include "tests/unit/harness.h"

namespace zolt {
namespace {

using testing::FileExists;
using testing::ReadFile;
using testing::WriteFile;

const char* const kAllFiles[] = {"PRODUKTY.TXT", "FAKT_NAG.TXT", "ODBIORCY.TXT",
                                 "FAKT_POZ.TXT", "STANY.TXT",    "INFO.TXT"};

class WriterTest : public testing::HostTest {
 protected:
  // A host whose company record holds nip; today is 11 March 2024.
  void StartWithCompanyNip(const std::string& nip) {
    dataFile = home + "/data.json";
    WriteFile(dataFile, "{\"company\": {\"nip\": \"" + nip + "\"}}");
    setup.dataFile = dataFile.c_str();
    setup.today = "2024-03-11";
    setup.now = "08:30:00";
    StartHost();
  }

  // An export object with open tables and the period 4..10 March 2024.
  void MakeExporter(const char* symbol = "HURTEX") {
    exporter = new CExportZOLT(0);
    ASSERT_EQ(exporter->OpenHostTables(), 0);
    std::strcpy(exporter->Options.DateFrom, "20240304");
    std::strcpy(exporter->Options.DateTo, "20240310");
    std::strcpy(exporter->Options.OurSymbol, symbol);
    outputPath = home + "/eksport";
    std::strcpy(exporter->Options.OutputPath, outputPath.c_str());
    folder = outputPath + "/" + symbol + "_11-03-2024/";
  }

  void TearDown() override { delete exporter; }

  template <typename Row>
  Row* AddRow(RecArray& rows) {
    auto* row = static_cast<Row*>(AppendZeroRow(rows, sizeof(Row), exporter->RowsDropped));
    EXPECT_NE(row, nullptr);
    ++rows.Count;
    return row;
  }

  std::string Log() const { return ReadFile(home + "/ExportZOLT.log"); }

  // Every file and folder in a folder, by name, sorted.
  static std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string dataFile, outputPath, folder;
  CExportZOLT* exporter = nullptr;
};

TEST_F(WriterTest, EmptyCollectionsGiveHeaderOnlyFilesAndZeroCounts) {
  StartWithCompanyNip("779-231-45-06");
  MakeExporter();
  EXPECT_EQ(exporter->WriteExportFiles(), 0);

  EXPECT_EQ(ReadFile(folder + "PRODUKTY.TXT"), "IdProduktu;NazwaProduktu;EAN\r\n");
  EXPECT_EQ(ReadFile(folder + "ODBIORCY.TXT"), "IdOdbiorcy;Nazwa;Adres;Miasto;Kod;NIP\r\n");
  EXPECT_EQ(ReadFile(folder + "FAKT_NAG.TXT"),
            "NumerFaktury;IdOdbiorcy;DataWystawienia;NumerFakturyK;Sprzedawca\r\n");
  EXPECT_EQ(ReadFile(folder + "FAKT_POZ.TXT"),
            "NrPozycji;NumerFaktury;IdProduktu;Ilosc;WartoscNettoPoUpuscie;Jednostka\r\n");
  EXPECT_EQ(ReadFile(folder + "STANY.TXT"), "Data;IdProduktu;Stan;Jednostka;SymbolHali\r\n");
  EXPECT_EQ(ReadFile(folder + "INFO.TXT"),
            "Symbol;NIP;DataOd;DataDo;Producent\r\n"
            "\"HURTEX\";\"7792314506\";\"04-03-2024\";\"10-03-2024\";\"Borvik\"\r\n");

  // The summary: ODBIORCY first, INFO last, the unconverted paths, each count in six places.
  const std::string p = outputPath + "\\HURTEX_11-03-2024\\";
  const std::string row = "\x01tl3p70\x01\x02";
  const std::string summary = "EXPORT:\n" +
                              row + p + "ODBIORCY.TXT\x01\t     0 pozycji\n" +
                              row + p + "FAKT_NAG.TXT\x01\t     0 pozycji\n" +
                              row + p + "FAKT_POZ.TXT\x01\t     0 pozycji\n" +
                              row + p + "PRODUKTY.TXT\x01\t     0 pozycji\n" +
                              row + p + "STANY.TXT\x01\t     0 pozycji\n" +
                              row + p + "INFO.TXT\x01\t     1 pozycja";
  EXPECT_NE(Log().find(summary), std::string::npos) << Log();
}

TEST_F(WriterTest, RowsBecomeConvertedLinesInCollectionOrder) {
  StartWithCompanyNip("779-231-45-06");
  MakeExporter();
  // Mazovia a-ogonek 0x86 becomes Windows-1250 0xB9; "%" stays as it is.
  for (const char* id : {"000102", "000077"}) {
    auto* c = AddRow<CustomerRow>(exporter->Customers);
    std::strcpy(c->CustomerId, id);
    std::strcpy(c->Name, "Lip\x86 100% \"\"A\"\" %d");
  }
  auto* line = AddRow<InvoiceLineRow>(exporter->InvoiceLines);
  std::strcpy(line->LineNumber, "0001");
  std::strcpy(line->DocumentNumber, "FV \"1\"");
  std::strcpy(line->ProductId, "001000023");
  std::strcpy(line->Quantity, "12.500");
  std::strcpy(line->Value, "0.00");
  std::strcpy(line->Unit, "szt.");
  EXPECT_EQ(exporter->WriteExportFiles(), 0);

  EXPECT_EQ(ReadFile(folder + "ODBIORCY.TXT"),
            "IdOdbiorcy;Nazwa;Adres;Miasto;Kod;NIP\r\n"
            "\"000102\";\"Lip\xb9 100% \"\"A\"\" %d\";\"\";\"\";\"\";\"\"\r\n"
            "\"000077\";\"Lip\xb9 100% \"\"A\"\" %d\";\"\";\"\";\"\";\"\"\r\n");
  EXPECT_EQ(ReadFile(folder + "FAKT_POZ.TXT"),
            "NrPozycji;NumerFaktury;IdProduktu;Ilosc;WartoscNettoPoUpuscie;Jednostka\r\n"
            "\"0001\";\"FV \"1\"\";\"001000023\";12.500;0.00;szt.\r\n");
  EXPECT_NE(Log().find("\t     2 pozycji\n"), std::string::npos);
}

// No file holds a control byte: DEL turns into a blank like the bytes below 0x20, wherever the
// host text stood.
TEST_F(WriterTest, ControlBytesAndDeleteBecomeBlanksInTheFiles) {
  StartWithCompanyNip("779-231-45-06");
  MakeExporter();
  auto* product = AddRow<ProductRow>(exporter->Products);
  std::strcpy(product->ProductId, "001000023");
  std::strcpy(product->Name, "Ser\x7f" "gouda\t\x7f");
  std::strcpy(product->Ean, "\x7f" "590");
  auto* line = AddRow<InvoiceLineRow>(exporter->InvoiceLines);
  std::strcpy(line->LineNumber, "0001");
  std::strcpy(line->DocumentNumber, "FV\x7f" "1");
  std::strcpy(line->ProductId, "001000023");
  std::strcpy(line->Quantity, "1.000");
  std::strcpy(line->Value, "2.00");
  std::strcpy(line->Unit, "szt\x7f");
  EXPECT_EQ(exporter->WriteExportFiles(), 0);
  EXPECT_EQ(ReadFile(folder + "PRODUKTY.TXT"),
            "IdProduktu;NazwaProduktu;EAN\r\n\"001000023\";\"Ser gouda  \";\" 590\"\r\n");
  EXPECT_EQ(ReadFile(folder + "FAKT_POZ.TXT"),
            "NrPozycji;NumerFaktury;IdProduktu;Ilosc;WartoscNettoPoUpuscie;Jednostka\r\n"
            "\"0001\";\"FV 1\";\"001000023\";1.000;2.00;szt \r\n");
}

// A value too long for its column stands empty in FAKT_POZ.TXT; the summary is still told, and
// the incomplete-export notice after it names the first document with such a line and counts
// them. With every value in place there is no notice.
TEST_F(WriterTest, AnEmptyValueEndsTheSummaryWithTheIncompleteExportNotice) {
  struct Case {
    std::vector<std::pair<const char*, const char*>> lines;  // document number, value
    const char* notice;  // in the log (Windows-1250), or null: no notice
  } cases[] = {
      {{{"FV 1", "2.00"}, {"FV \"9\";X\x7f", ""}, {"FV 10", ""}, {"FV 11", "3.00"}},
       "\n\nWarto\x9c\xe6 pozycji dokumentu FV \"9\";X  jest za d\xb3uga dla pliku "
       "FAKT_POZ.TXT i zosta\xb3" "a zapisana pusta (pozycji z pust\xb9 warto\x9c" "ci\xb9: 2): "
       "eksport jest niekompletny!\nPopraw dokument i powt\xf3rz eksport."},
      {{{"FV 1", "2.00"}, {"FV 2", "-0.00"}}, nullptr},
  };
  for (const Case& c : cases) {
    StartWithCompanyNip("779-231-45-06");
    MakeExporter();
    for (const auto& [document, value] : c.lines) {
      auto* line = AddRow<InvoiceLineRow>(exporter->InvoiceLines);
      std::strcpy(line->LineNumber, "0001");
      std::strcpy(line->DocumentNumber, document);
      std::strcpy(line->ProductId, "001000023");
      std::strcpy(line->Quantity, "1.000");
      std::strcpy(line->Value, value);
      std::strcpy(line->Unit, "szt.");
    }
    EXPECT_EQ(exporter->WriteExportFiles(), 0);
    const std::string log = Log();
    const std::size_t summaryEnd = log.rfind("INFO.TXT\x01\t     1 pozycja");
    ASSERT_NE(summaryEnd, std::string::npos) << log;
    const std::string after = log.substr(summaryEnd + std::strlen("INFO.TXT\x01\t     1 pozycja"));
    if (c.notice)
      EXPECT_EQ(after.substr(0, std::strlen(c.notice)), c.notice) << after;
    else
      EXPECT_EQ(after.find("niekompletny"), std::string::npos) << after;
    delete exporter;
    exporter = nullptr;
  }
}

TEST_F(WriterTest, InfoSymbolIsCutAfterDoublingWhileTheFolderKeepsIt) {
  StartWithCompanyNip("779-231-45-06");
  MakeExporter("ABCDEFGHIJKLMNOPQR\"S");  // 20 characters, its quote before the last one
  EXPECT_EQ(exporter->WriteExportFiles(), 0);
  EXPECT_EQ(ReadFile(folder + "INFO.TXT"),
            "Symbol;NIP;DataOd;DataDo;Producent\r\n"
            "\"ABCDEFGHIJKLMNOPQR\"\"\";\"7792314506\";\"04-03-2024\";\"10-03-2024\";\"Borvik\"\r\n");
}

TEST_F(WriterTest, ALongCompanyTaxNumberIsWrittenWhole) {
  StartWithCompanyNip("PL 779-231-45-06-999-888");
  MakeExporter();
  EXPECT_EQ(exporter->WriteExportFiles(), 0);
  EXPECT_NE(ReadFile(folder + "INFO.TXT").find(";\"PL 7792314506999888\";"), std::string::npos);
}

TEST_F(WriterTest, FilesOfAnotherDayGoToANewFolder) {
  StartWithCompanyNip("779-231-45-06");
  MakeExporter();
  ASSERT_EQ(exporter->WriteExportFiles(), 0);
  delete exporter;
  exporter = nullptr;
  setup.today = "2024-03-12";
  StartHost();
  MakeExporter();
  ASSERT_EQ(exporter->WriteExportFiles(), 0);
  for (const char* name : kAllFiles) {
    EXPECT_TRUE(FileExists(outputPath + "/HURTEX_11-03-2024/" + name)) << name;
    EXPECT_TRUE(FileExists(outputPath + "/HURTEX_12-03-2024/" + name)) << name;
  }
}

// A file that cannot be opened, written whole or closed ends the writing with the one message and
// no summary; files before it stay complete, the failing one is not left partly written under its
// name, files after it are not written, and the work folder is gone.
TEST_F(WriterTest, AFileThatCannotBeCreatedStopsTheExportWithoutASummary) {
  struct Case {
    const char* failOpen;
    const char* failWrite;
    const char* failClose;
    int completeFiles;  // of the writing order PRODUKTY, ODBIORCY, FAKT_NAG, FAKT_POZ, STANY, INFO
  } cases[] = {
      {"PRODUKTY.TXT", nullptr, nullptr, 0},
      {"STANY.TXT", nullptr, nullptr, 4},
      {"INFO.TXT", nullptr, nullptr, 5},
      {nullptr, "FAKT_POZ.TXT:3", nullptr, 3},
      {nullptr, "ODBIORCY.TXT:1", nullptr, 1},
      {nullptr, nullptr, "FAKT_NAG.TXT", 2},
  };
  const char* const order[] = {"PRODUKTY.TXT", "ODBIORCY.TXT", "FAKT_NAG.TXT",
                               "FAKT_POZ.TXT", "STANY.TXT",    "INFO.TXT"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failOpen ? c.failOpen : c.failWrite ? c.failWrite : c.failClose);
    delete exporter;
    exporter = nullptr;
    home = testing::MakeTempFolder();
    setup.home = home.c_str();
    setup.failOpen = c.failOpen;
    setup.failWrite = c.failWrite;
    setup.failClose = c.failClose;
    StartWithCompanyNip("779-231-45-06");
    MakeExporter();
    for (int i = 0; i < 5; ++i) {
      auto* l = AddRow<InvoiceLineRow>(exporter->InvoiceLines);
      std::strcpy(l->LineNumber, "0001");
      std::strcpy(l->ProductId, "001000023");
    }
    EXPECT_EQ(exporter->WriteExportFiles(), 1);
    std::vector<std::string> expected(order, order + c.completeFiles);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FolderEntries(folder), expected);
    if (c.completeFiles > 3) {  // FAKT_POZ.TXT was written whole before the failure
      EXPECT_EQ(ReadFile(folder + "FAKT_POZ.TXT").size(),
                std::string("NrPozycji;NumerFaktury;IdProduktu;Ilosc;WartoscNettoPoUpuscie;"
                            "Jednostka\r\n").size() +
                    5 * std::string("\"0001\";\"\";\"001000023\";;;\r\n").size());
    }
    const std::string log = Log();
    EXPECT_NE(log.find("B\xb3\xb9""d utworzenia pliku w \x9c""cie\xbf""ce."), std::string::npos)
        << log;
    EXPECT_EQ(log.find("EXPORT:"), std::string::npos) << log;
    EXPECT_EQ(Stats().openStreams, 0);
  }
}

// While one run holds the export folder, a second one into the same folder writes nothing and
// says why; once the first has given it back, the next run exports as usual and leaves only the
// six files.
TEST_F(WriterTest, ARunIntoAFolderAnotherRunHoldsWritesNothing) {
  StartWithCompanyNip("779-231-45-06");
  MakeExporter();
  ASSERT_EQ(exporter->WriteExportFiles(), 0);
  const std::string before = ReadFile(folder + "INFO.TXT");
  const std::string folderPath = outputPath + "/HURTEX_11-03-2024";

  ExportFolderClaim held;
  ASSERT_EQ(ClaimExportFolder(folderPath.c_str(), &held), ClaimResult::kClaimed);
  ExportFolderClaim second;
  EXPECT_EQ(ClaimExportFolder(folderPath.c_str(), &second), ClaimResult::kBusy);
  std::strcpy(exporter->Options.DateFrom, "20240201");
  EXPECT_EQ(exporter->WriteExportFiles(), 1);
  EXPECT_EQ(ReadFile(folder + "INFO.TXT"), before);
  const std::string log = Log();
  EXPECT_NE(log.find("Inny eksport zapisuje w\xb3""a\x9c""nie pliki w tym samym folderze!"),
            std::string::npos) << log;
  EXPECT_EQ(log.find("EXPORT:"), log.rfind("EXPORT:")) << "one summary, the first run's";

  ReleaseExportFolder(&held);
  EXPECT_FALSE(FileExists(folderPath + "/ZOLT.tmp"));
  EXPECT_EQ(exporter->WriteExportFiles(), 0);
  EXPECT_NE(ReadFile(folder + "INFO.TXT"), before);
  std::vector<std::string> six(std::begin(kAllFiles), std::end(kAllFiles));
  std::sort(six.begin(), six.end());
  EXPECT_EQ(FolderEntries(folderPath), six);
}

// A folder that cannot be made is reported as a file that cannot be created.
TEST_F(WriterTest, AnExportFolderThatCannotBeMadeIsAFileThatCannotBeCreated) {
  StartWithCompanyNip("779-231-45-06");
  MakeExporter();
  WriteFile(home + "/plik", "x");  // a file where the output folder should be
  std::strcpy(exporter->Options.OutputPath, (home + "/plik").c_str());
  EXPECT_EQ(exporter->WriteExportFiles(), 1);
  EXPECT_NE(Log().find("B\xb3\xb9""d utworzenia pliku w \x9c""cie\xbf""ce."), std::string::npos);
  EXPECT_EQ(Log().find("EXPORT:"), std::string::npos);
}

}  // namespace
}  // namespace zolt

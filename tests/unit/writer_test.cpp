// Writing the export: the six files in the export folder, the summary, and what a file that
// cannot be created or written leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "collect/finished_lines.h"
#include "collect/rows.h"
#include "contract/host_calls.h"
#include "export/export_object.h"
#include "files/export_folder.h"
#include "host/screen/codepage.h"
#include "collect/finished_lines.h"
#include "tests/unit/harness.h"
#include "tests/unit/kept_lines.h"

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

  // An invoice line as the scans keep it, its texts taken from host records.
  void AddLine(InvoiceLineParts parts) {
    KeptLineHead* line =
        AppendKeptLine(exporter->InvoiceLines, kInvoiceLineRecord, exporter->RowsDropped);
    ASSERT_NE(line, nullptr);
    const testing::HostText document(parts.DocumentNumber), unit(parts.Unit);
    parts.DocumentNumber = document;
    parts.Unit = unit;
    FormInvoiceLine(line, parts);
    CountKeptLine(exporter->InvoiceLines, line);
  }

  std::string Log() const { return ReadFile(home + "/ExportZOLT.log"); }
  std::string LogText() const { return torvel::codepage::Cp1250ToUtf8(Log()); }

  // A second export into the same folder, of other data (a later period: another INFO.TXT).
  int ExportAgain() {
    std::strcpy(exporter->Options.DateFrom, "20240201");
    return exporter->WriteExportFiles();
  }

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
  AddLine(InvoiceLineParts{1, "FV \"1\"", -1, 1, 23, 12500, 0.0, "szt.", -1});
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
  AddLine(InvoiceLineParts{1, "FV\x7f" "1", -1, 1, 23, 1000, 2.0, "szt\x7f", -1});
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
    std::vector<std::pair<const char*, double>> lines;  // document number, value
    const char* notice;  // in the log (Windows-1250), or null: no notice
  } cases[] = {
      // 1e30 has no room in the value's column.
      {{{"FV 1", 2.0}, {"FV \"9\";X\x7f", 1e30}, {"FV 10", 1e30}, {"FV 11", 3.0}},
       "\n\nWarto\x9c\xe6 pozycji dokumentu FV \"9\";X  jest za d\xb3uga dla pliku "
       "FAKT_POZ.TXT i zosta\xb3" "a zapisana pusta (pozycji z pust\xb9 warto\x9c" "ci\xb9: 2): "
       "eksport jest niekompletny!\nPopraw dokument i powt\xf3rz eksport."},
      {{{"FV 1", 2.0}, {"FV 2", -0.0}}, nullptr},
  };
  for (const Case& c : cases) {
    StartWithCompanyNip("779-231-45-06");
    MakeExporter();
    for (const auto& [document, value] : c.lines) {
      AddLine(InvoiceLineParts{1, document, -1, 1, 23, 1000, value, "szt.", -1});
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

// INFO.TXT carries the whole symbol of 20 characters. A quote, which INFO.TXT would double, can no
// longer reach it: no Windows folder name holds one, so such a symbol is refused before any folder
// is made (ExportFolderRefusalTest).
TEST_F(WriterTest, InfoCarriesTheWholeSymbolAndASymbolWithAQuoteIsRefused) {
  StartWithCompanyNip("779-231-45-06");
  MakeExporter("ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(exporter->WriteExportFiles(), 0);
  EXPECT_EQ(ReadFile(folder + "INFO.TXT"),
            "Symbol;NIP;DataOd;DataDo;Producent\r\n"
            "\"ABCDEFGHIJKLMNOPQRST\";\"7792314506\";\"04-03-2024\";\"10-03-2024\";\"Borvik\"\r\n");

  delete exporter;
  exporter = nullptr;
  MakeExporter("ABCDEFGHIJKLMNOPQR\"S");
  EXPECT_EQ(exporter->WriteExportFiles(), 1);
  EXPECT_FALSE(FileExists(outputPath + "/ABCDEFGHIJKLMNOPQR\"S_11-03-2024"));
  EXPECT_NE(LogText().find("Symbol \"ABCDEFGHIJKLMNOPQR\"S\" nie może być nazwą folderu eksportu!"),
            std::string::npos);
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
      AddLine(InvoiceLineParts{1, "", -1, 1, 23, 0, 1e30, "", -1});
    }
    EXPECT_EQ(exporter->WriteExportFiles(), 1);
    std::vector<std::string> expected(order, order + c.completeFiles);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FolderEntries(folder), expected);
    if (c.completeFiles > 3) {  // FAKT_POZ.TXT was written whole before the failure
      EXPECT_EQ(ReadFile(folder + "FAKT_POZ.TXT").size(),
                std::string("NrPozycji;NumerFaktury;IdProduktu;Ilosc;WartoscNettoPoUpuscie;"
                            "Jednostka\r\n").size() +
                    5 * std::string("\"0001\";\"\";\"001000023\";0.000;;\r\n").size());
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

constexpr char kLastRunUnfinished[] = "Poprzedni eksport do folderu ";
constexpr char kUnfinishedEnd[] =
    " nie został dokończony: pliki w nim mogą pochodzić z różnych eksportów.\n"
    "Ten eksport zapisze je wszystkie od nowa.";

// Whatever stands in the work folder under a name the run writes, left by a crashed run or
// planted, is removed and never written through: a link's target stays as it was, the export
// folder ends with six regular files of this run and the work folder is gone.
TEST_F(WriterTest, StaleFilesAndLinksInTheWorkFolderAreRemovedNotFollowed) {
  namespace fs = std::filesystem;
  StartWithCompanyNip("779-231-45-06");
  MakeExporter();
  const std::string work = folder + "ZOLT.tmp/";
  fs::create_directories(work);
  const std::string target = home + "/target.txt", lockTarget = home + "/lock-target.txt";
  WriteFile(target, "not the export's");
  fs::create_symlink(target, work + "STANY.TXT");
  fs::create_symlink(home + "/nowhere.txt", work + "INFO.TXT");  // a dangling link
  fs::create_symlink(lockTarget, work + "ZOLT.lck");
  WriteFile(work + "FAKT_POZ.TXT", "a crashed run's part");

  EXPECT_EQ(exporter->WriteExportFiles(), 0);
  EXPECT_EQ(ReadFile(target), "not the export's");
  EXPECT_FALSE(fs::exists(home + "/nowhere.txt"));
  EXPECT_FALSE(fs::exists(lockTarget));
  std::vector<std::string> six(std::begin(kAllFiles), std::end(kAllFiles));
  std::sort(six.begin(), six.end());
  EXPECT_EQ(FolderEntries(folder), six);
  for (const char* name : kAllFiles)
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder + name))) << name;
  EXPECT_EQ(ReadFile(folder + "STANY.TXT"), "Data;IdProduktu;Stan;Jednostka;SymbolHali\r\n");
  // A work file was left: the run says that the one before did not finish.
  EXPECT_NE(LogText().find(kLastRunUnfinished), std::string::npos) << LogText();
}

// What cannot be removed from under a work file's name (here a folder) stops the run before it
// writes anything, with a message that names the work folder.
TEST_F(WriterTest, AnEntryTheRunCannotRemoveFromTheWorkFolderStopsItBeforeItWrites) {
  StartWithCompanyNip("779-231-45-06");
  MakeExporter();
  std::filesystem::create_directories(folder + "ZOLT.tmp/STANY.TXT/x");
  EXPECT_EQ(exporter->WriteExportFiles(), 1);
  EXPECT_NE(LogText().find("W folderze roboczym " + outputPath +
                           "\\HURTEX_11-03-2024\\ZOLT.tmp stoi plik albo dowiązanie, którego "
                           "eksport nie może usunąć!\nEksport nie został wykonany: usuń ten folder "
                           "i powtórz eksport."),
            std::string::npos) << LogText();
  EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"ZOLT.tmp"});
  EXPECT_EQ(FolderEntries(folder + "ZOLT.tmp"), std::vector<std::string>{"STANY.TXT"});
}

// A link standing as the work folder would take the files into the folder it points at: it is
// removed and a folder of the run's own made.
TEST_F(WriterTest, AWorkFolderThatIsALinkIsNotWrittenThrough) {
  namespace fs = std::filesystem;
  StartWithCompanyNip("779-231-45-06");
  MakeExporter();
  const std::string elsewhere = home + "/elsewhere";
  fs::create_directories(elsewhere);
  WriteFile(elsewhere + "/PRODUKTY.TXT", "someone's own");
  fs::create_directories(folder);
  fs::create_directory_symlink(elsewhere, folder + "ZOLT.tmp");

  EXPECT_EQ(exporter->WriteExportFiles(), 0);
  EXPECT_EQ(FolderEntries(elsewhere), std::vector<std::string>{"PRODUKTY.TXT"});
  EXPECT_EQ(ReadFile(elsewhere + "/PRODUKTY.TXT"), "someone's own");
  EXPECT_FALSE(fs::exists(fs::symlink_status(folder + "ZOLT.tmp")));
  EXPECT_TRUE(FileExists(folder + "INFO.TXT"));
}

// A final file that cannot be replaced (here a folder of that name; under Windows a file another
// program holds open) ends the writing with a message that names it and says the folder is now
// incomplete. The folder lacks INFO.TXT, so it does not look whole; the next run says that the
// last one did not finish, and leaves six files of its own.
TEST_F(WriterTest, AFileThatCannotBeReplacedLeavesAFolderThatDoesNotLookWhole) {
  namespace fs = std::filesystem;
  StartWithCompanyNip("779-231-45-06");
  MakeExporter();
  ASSERT_EQ(exporter->WriteExportFiles(), 0);
  const std::string firstInfo = ReadFile(folder + "INFO.TXT");
  const std::string firstStock = ReadFile(folder + "STANY.TXT");
  fs::remove(folder + "FAKT_POZ.TXT");
  fs::create_directories(folder + "FAKT_POZ.TXT/held");

  EXPECT_EQ(ExportAgain(), 1);
  const std::string told = LogText();
  EXPECT_NE(told.find("Nie można zastąpić pliku " + outputPath +
                      "\\HURTEX_11-03-2024\\FAKT_POZ.TXT!\nFolder eksportu jest teraz "
                      "niekompletny (nie ma w nim pliku INFO.TXT). Zamknij program, który używa "
                      "tego pliku, i powtórz eksport."),
            std::string::npos) << told;
  EXPECT_EQ(told.find("EXPORT:"), told.rfind("EXPORT:")) << "only the first run's summary";
  EXPECT_FALSE(FileExists(folder + "INFO.TXT"));
  EXPECT_EQ(ReadFile(folder + "STANY.TXT"), firstStock);  // not reached: the earlier run's
  EXPECT_FALSE(fs::exists(folder + "ZOLT.tmp"));
  EXPECT_EQ(told.find(kLastRunUnfinished), std::string::npos);

  fs::remove_all(folder + "FAKT_POZ.TXT");
  EXPECT_EQ(ExportAgain(), 0);
  const std::string next = LogText();
  EXPECT_NE(next.find(kLastRunUnfinished + outputPath + "\\HURTEX_11-03-2024" + kUnfinishedEnd),
            std::string::npos) << next;
  EXPECT_LT(next.find(kLastRunUnfinished), next.rfind("EXPORT:"));
  EXPECT_NE(ReadFile(folder + "INFO.TXT"), firstInfo);
  std::vector<std::string> six(std::begin(kAllFiles), std::end(kAllFiles));
  std::sort(six.begin(), six.end());
  EXPECT_EQ(FolderEntries(folder), six);
}

// An INFO.TXT that cannot be taken away stops the run before anything in the folder changed.
TEST_F(WriterTest, AnInfoFileThatCannotBeRemovedLeavesTheFolderAsItWas) {
  namespace fs = std::filesystem;
  StartWithCompanyNip("779-231-45-06");
  MakeExporter();
  ASSERT_EQ(exporter->WriteExportFiles(), 0);
  WriteFile(folder + "PRODUKTY.TXT", "the earlier run's");
  fs::remove(folder + "INFO.TXT");
  fs::create_directories(folder + "INFO.TXT/held");

  EXPECT_EQ(ExportAgain(), 1);
  EXPECT_NE(LogText().find("Nie można zastąpić pliku " + outputPath +
                           "\\HURTEX_11-03-2024\\INFO.TXT!\nPliki w folderze eksportu nie zostały "
                           "zmienione."),
            std::string::npos) << LogText();
  EXPECT_EQ(ReadFile(folder + "PRODUKTY.TXT"), "the earlier run's");
  EXPECT_FALSE(fs::exists(folder + "ZOLT.tmp"));
}

// A run that ended after it took the folder (killed: its marker stays, the lock goes with the
// process) is told by the next run, even when its files all made it into place.
TEST_F(WriterTest, TheRunAfterAKilledOneSaysThatItDidNotFinish) {
  StartWithCompanyNip("779-231-45-06");
  MakeExporter();
  ASSERT_EQ(exporter->WriteExportFiles(), 0);
  EXPECT_EQ(LogText().find(kLastRunUnfinished), std::string::npos);
  const std::string folderPath = outputPath + "/HURTEX_11-03-2024";
  ExportFolderClaim killed;
  ASSERT_EQ(ClaimExportFolder(folderPath.c_str(), &killed), ClaimResult::kClaimed);
  EXPECT_FALSE(killed.lastRunUnfinished);
  platform::GiveBackFileLock(killed.lockFile, &killed.lock);  // what the system does at a kill
  EXPECT_TRUE(FileExists(folderPath + "/ZOLT.tmp/ZOLT.run"));

  EXPECT_EQ(exporter->WriteExportFiles(), 0);
  EXPECT_NE(LogText().find(kLastRunUnfinished), std::string::npos) << LogText();
  EXPECT_FALSE(FileExists(folderPath + "/ZOLT.tmp"));
}

}  // namespace
}  // namespace zolt

// The lines of the six export files, formed from rows exactly as the producer's system reads them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "collect/rows.h"
#include "files/export_formats.h"
#include "files/export_folder.h"
#include "tests/unit/harness.h"

namespace zolt {
namespace {

template <typename Row>
std::string LineOf(const ExportFileFormat& format, const Row& row) {
  EXPECT_EQ(format.RowWidth, sizeof(Row));
  char line[kExportLineSize];
  std::memset(line, 'X', sizeof line);
  format.FormLine(line, &row);
  return line;
}

template <typename Row>
Row ZeroRow() {
  Row row;
  std::memset(&row, 0, sizeof row);
  return row;
}

TEST(ExportFormats, FileNamesAndHeaderLines) {
  struct Case {
    const ExportFileFormat* format;
    const char* name;
    const char* header;
  } cases[] = {
      {&kProductsFile, "PRODUKTY.TXT", "IdProduktu;NazwaProduktu;EAN\n"},
      {&kCustomersFile, "ODBIORCY.TXT", "IdOdbiorcy;Nazwa;Adres;Miasto;Kod;NIP\n"},
      {&kInvoiceHeadersFile, "FAKT_NAG.TXT",
       "NumerFaktury;IdOdbiorcy;DataWystawienia;NumerFakturyK;Sprzedawca\n"},
      {&kInvoiceLinesFile, "FAKT_POZ.TXT",
       "NrPozycji;NumerFaktury;IdProduktu;Ilosc;WartoscNettoPoUpuscie;Jednostka\n"},
      {&kStockFile, "STANY.TXT", "Data;IdProduktu;Stan;Jednostka;SymbolHali\n"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(c.format->FileName, c.name);
    EXPECT_STREQ(c.format->HeaderLine, c.header);
  }
  EXPECT_STREQ(kInfoFileName, "INFO.TXT");
  EXPECT_STREQ(kInfoHeaderLine, "Symbol;NIP;DataOd;DataDo;Producent\n");
}

TEST(ExportFormats, ProductLineQuotesEveryFieldAndAddsNoEscaping) {
  auto row = ZeroRow<ProductRow>();
  std::strcpy(row.ProductId, "001000105");
  std::strcpy(row.Name, "Kawa \"\"Poranna\"\" 100%");  // doubled by the builder already
  std::strcpy(row.Ean, "5901234123457");
  EXPECT_EQ(LineOf(kProductsFile, row),
            "\"001000105\";\"Kawa \"\"Poranna\"\" 100%\";\"5901234123457\"\n");
}

TEST(ExportFormats, CustomerLineKeepsAPercentSignAndEmptyFields) {
  auto row = ZeroRow<CustomerRow>();
  std::strcpy(row.CustomerId, "000215");
  std::strcpy(row.Name, "Delikatesy 100% Smaku %s%n");
  std::strcpy(row.City, "Gda\xa4sk,");  // Mazovia bytes pass untouched
  EXPECT_EQ(LineOf(kCustomersFile, row),
            "\"000215\";\"Delikatesy 100% Smaku %s%n\";\"\";\"Gda\xa4sk,\";\"\";\"\"\n");
}

TEST(ExportFormats, InvoiceHeaderLineWritesADocumentNumberQuoteUndoubled) {
  auto row = ZeroRow<InvoiceHeaderRow>();
  std::strcpy(row.DocumentNumber, "FS \"A\" 1");
  std::strcpy(row.CustomerId, "000077");
  std::strcpy(row.IssueDate, "04-03-2024");
  std::strcpy(row.Seller, "Anna Nowak");
  EXPECT_EQ(LineOf(kInvoiceHeadersFile, row),
            "\"FS \"A\" 1\";\"000077\";\"04-03-2024\";\"\";\"Anna Nowak\"\n");
}

TEST(ExportFormats, InvoiceLineWritesNumbersAndUnitWithoutQuotes) {
  auto row = ZeroRow<InvoiceLineRow>();
  std::strcpy(row.LineNumber, "0004");
  std::strcpy(row.DocumentNumber, "FV 101/03/2024");
  std::strcpy(row.ProductId, "001000023");
  std::strcpy(row.Quantity, "12.500");
  std::strcpy(row.Value, "-13.40");
  std::strcpy(row.Unit, "szt.\"B\"");
  EXPECT_EQ(LineOf(kInvoiceLinesFile, row),
            "\"0004\";\"FV 101/03/2024\";\"001000023\";12.500;-13.40;szt.\"B\"\n");
}

// Each field's text is taken up to its terminator, or whole when it fills the field without one
// (the next field's bytes never leak in): texts of every length around a word's, up to the width.
TEST(ExportFormats, AFieldIsTakenToItsTerminatorOrToItsWidth) {
  for (std::size_t length : {0u, 1u, 3u, 4u, 5u, 7u, 8u, 9u, 19u, 20u, 21u, 49u, 50u, 51u}) {
    SCOPED_TRACE(length);
    InvoiceLineRow row;
    std::memset(&row, 0x7F, sizeof row);  // no terminator anywhere but where one is placed
    auto fill = [&](char* field, std::size_t width, char c) {
      const std::size_t n = length < width ? length : width;
      std::memset(field, c, n);
      if (n < width) field[n] = 0;
      return std::string(n, c);
    };
    const std::string a = fill(row.LineNumber, sizeof row.LineNumber, 'a');
    const std::string b = fill(row.DocumentNumber, sizeof row.DocumentNumber, 'b');
    const std::string c = fill(row.ProductId, sizeof row.ProductId, 'c');
    const std::string d = fill(row.Quantity, sizeof row.Quantity, 'd');
    const std::string e = fill(row.Value, sizeof row.Value, 'e');
    const std::string f = fill(row.Unit, sizeof row.Unit, 'f');
    EXPECT_EQ(LineOf(kInvoiceLinesFile, row),
              "\"" + a + "\";\"" + b + "\";\"" + c + "\";" + d + ";" + e + ";" + f + "\n");
  }
}

// Every byte below 0x20 and DEL in a field's text is written as a blank, wherever it stands in
// the field (the copy takes four bytes at a time), and every other byte as it is; the terminator
// still ends the field.
TEST(ExportFormats, ControlBytesOfAFieldAreWrittenAsBlanks) {
  const unsigned char blanked[] = {0x01, 0x09, 0x0A, 0x0D, 0x1F, 0x7F};
  const unsigned char kept[] = {0x20, 0x7E, 0x80, 0x9F, 0xA0, 0xFF};
  for (std::size_t length : {1u, 4u, 7u, 8u, 50u}) {
    for (std::size_t at = 0; at < length; ++at) {
      for (unsigned char byte : blanked) {
        for (bool blank : {true, false}) {
          const unsigned char b = blank ? byte : kept[at % sizeof kept];
          SCOPED_TRACE(::testing::Message() << "length " << length << " at " << at << " byte "
                                            << int(b));
          auto row = ZeroRow<InvoiceLineRow>();
          std::string text(length, 'u');
          text[at] = char(b);
          std::memcpy(row.Unit, text.data(), length < sizeof row.Unit ? length : 50);
          std::strcpy(row.DocumentNumber, "FV\t1");
          std::string expected = text.substr(0, 50);
          if (blank) expected[at] = ' ';
          EXPECT_EQ(LineOf(kInvoiceLinesFile, row), "\"\";\"FV 1\";\"\";;;" + expected + "\n");
        }
      }
    }
  }
}

TEST(ExportFormats, StockLineQuotesTheUnitAndEndsWithAnEmptyWarehouseSymbol) {
  auto row = ZeroRow<StockRow>();
  std::strcpy(row.StockDate, "10-03-2024");
  std::strcpy(row.ProductId, "001000999");
  std::strcpy(row.Stock, "0.0");
  std::strcpy(row.Unit, "Nieznany towar");
  EXPECT_EQ(LineOf(kStockFile, row),
            "\"10-03-2024\";\"001000999\";0.0;\"Nieznany towar\";\"\"\n");
}

TEST(ExportFormats, InfoLineEndsWithTheProducer) {
  InfoRecord info;
  std::memset(&info, 0, sizeof info);
  std::strcpy(info.Symbol, "HURT\"\"EX");
  std::strcpy(info.Nip, "7792314506");
  std::strcpy(info.DateFrom, "04-03-2024");
  std::strcpy(info.DateTo, "10-03-2024");
  char line[kExportLineSize];
  FormInfoLine(line, info);
  EXPECT_STREQ(line, "\"HURT\"\"EX\";\"7792314506\";\"04-03-2024\";\"10-03-2024\";\"Borvik\"\n");
}

TEST(ExportFormats, InfoLineWritesControlBytesOfItsTextsAsBlanks) {
  InfoRecord info;
  std::memset(&info, 0, sizeof info);
  std::strcpy(info.Symbol, "HURT\nE\x7fX");
  std::strcpy(info.Nip, "PL\t7792314506");
  std::strcpy(info.DateFrom, "04-03-2024");
  std::strcpy(info.DateTo, "10-03-2024");
  char line[kExportLineSize];
  FormInfoLine(line, info);
  EXPECT_STREQ(line, "\"HURT E X\";\"PL 7792314506\";\"04-03-2024\";\"10-03-2024\";\"Borvik\"\n");
}

TEST(ExportFormats, CompanyNipLosesItsDashesAndIsNeverCut) {
  struct Case {
    const char* company;
    const char* expected;
  } cases[] = {
      {"779-231-45-06", "7792314506"},
      {"7792314506", "7792314506"},
      {"PL 779-231-45-06", "PL 7792314506"},           // longer than ten: kept whole
      {"DE-123456789-0-12345678-999", "DE123456789012345678999"},
      {"---", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    char field[32] = {};
    std::strncpy(field, c.company, sizeof field - 1);
    char nip[sizeof(InfoRecord::Nip)];
    std::memset(nip, 'X', sizeof nip);
    CompanyNipForInfo(nip, field, sizeof field);
    EXPECT_STREQ(nip, c.expected) << c.company;
  }
}

TEST(ExportFormats, UnterminatedCompanyNipStaysWithinBothFields) {
  // The record buffer holds whatever the host left there: a field without a terminator, with
  // more digits behind it, must neither be read past nor overrun the INFO field.
  char record[64];
  std::memset(record, '7', sizeof record);
  struct {
    char nip[sizeof(InfoRecord::Nip)];
    char guard[8];
  } out;
  std::memset(&out, 'G', sizeof out);
  CompanyNipForInfo(out.nip, record, 32);
  EXPECT_EQ(std::string(out.nip), std::string(31, '7'));
  EXPECT_EQ(std::string(out.guard, sizeof out.guard), std::string(8, 'G'));
}

// ---- folders of an export path ------------------------------------------------------------

std::vector<std::string>* g_madeFolders = nullptr;
int RecordFolder(const char* folder) {
  g_madeFolders->push_back(folder);
  return -1;  // as if every folder existed already: the walk must go on regardless
}

class ExportFolders : public testing::HostTest {};

TEST_F(ExportFolders, EveryLevelOutermostFirstButNoRootAndNoFileName) {
  StartHost();
  struct Case {
    const char* path;
    std::vector<std::string> folders;
  } cases[] = {
      {"C:\\ZOLT\\HURTEX_11-03-2024\\PRODUKTY.TXT",
       {"C:\\ZOLT", "C:\\ZOLT\\HURTEX_11-03-2024"}},
      {"\\ZOLT\\A\\INFO.TXT", {"\\ZOLT", "\\ZOLT\\A"}},
      {"C:\\INFO.TXT", {}},
      {"INFO.TXT", {}},
      {"", {}},
      {"/tmp/out\\S_11-03-2024\\INFO.TXT", {"/tmp/out", "/tmp/out\\S_11-03-2024"}},
      {"D:\\a\\\\b\\F", {"D:\\a", "D:\\a\\", "D:\\a\\\\b"}},
      {"out\\", {"out"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> made;
    g_madeFolders = &made;
    MakeFoldersOfPath(c.path, RecordFolder);
    EXPECT_EQ(made, c.folders) << c.path;
  }
}

TEST_F(ExportFolders, OnlyTheFirst259CharactersOfAPathAreWalked) {
  StartHost();
  std::string path(250, 'a');
  path += "\\bbbbbbbbbbbb\\F.TXT";
  std::vector<std::string> made;
  g_madeFolders = &made;
  MakeFoldersOfPath(path.c_str(), RecordFolder);
  EXPECT_EQ(made, std::vector<std::string>{std::string(250, 'a')});
}

}  // namespace
}  // namespace zolt

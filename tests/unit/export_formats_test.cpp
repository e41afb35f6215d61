// The lines of the six export files, formed from rows exactly as the producer's system reads them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "collect/finished_lines.h"
#include "collect/rows.h"
#include "files/export_formats.h"
#include "files/export_folder.h"
#include "tests/unit/harness.h"
#include "tests/unit/kept_lines.h"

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

using H = testing::HostText;

// The text of a kept line formed into a record, checked against the record's head.
template <typename Parts, typename Form>
std::string KeptText(const Parts& parts, Form form, std::size_t longest) {
  std::vector<char> record(KeptRecordSize(longest) + 16, 'X');
  auto* head = reinterpret_cast<KeptLineHead*>(record.data());
  form(head, parts);
  const char* text = KeptLineText(head);
  EXPECT_LE(head->Length, longest);
  EXPECT_EQ(std::strlen(text), head->Length) << "terminated at its length";
  for (std::size_t i = KeptRecordSize(longest); i < record.size(); ++i)
    EXPECT_EQ(record[i], 'X') << "nothing written past the room of the longest record";
  return std::string(text, head->Length);
}
std::string KeptInvoiceLine(const InvoiceLineParts& parts) {
  return KeptText(parts, FormInvoiceLine, kLongestInvoiceLine);
}
std::string KeptHeaderLine(const InvoiceHeaderParts& parts) {
  return KeptText(parts, FormInvoiceHeader, kLongestInvoiceHeaderLine);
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
  EXPECT_EQ(KeptHeaderLine(InvoiceHeaderParts{H("FS \"A\" 1"), 77, H("04-03-2024"), nullptr,
                                            H("Anna Nowak")}),
            "\"FS \"A\" 1\";\"000077\";\"04-03-2024\";\"\";\"Anna Nowak\"\n");
  EXPECT_EQ(KeptHeaderLine(InvoiceHeaderParts{H("FV 1"), 80, H("04-03-2024"), H("WZ 1"), H("Jan")}),
            "\"FV 1\";\"000080\";\"04-03-2024\";\"WZ 1\";\"Jan\"\n");
}

TEST(ExportFormats, InvoiceLineWritesNumbersAndUnitWithoutQuotes) {
  EXPECT_EQ(KeptInvoiceLine(InvoiceLineParts{4, H("FV 101/03/2024"), -1, 1, 23, 12500, -13.40,
                                             H("szt.\"B\""), -1}),
            "\"0004\";\"FV 101/03/2024\";\"001000023\";12.500;-13.40;szt.\"B\"\n");
  // Texts already copied (a document number for all its lines, a merged line's unit) are taken
  // as they stand, for their lengths.
  EXPECT_EQ(KeptInvoiceLine(InvoiceLineParts{12, "FV 2", 4, 10, 4, -250, 0.0, "kgXX", 2}),
            "\"0012\";\"FV 2\";\"010000004\";-0.250;0.00;kg\n");
}

// The numbers of a kept line take exactly their texts' room, whatever their widths: line numbers
// past four digits, identifiers past their nine, quantities of every number of digits.
TEST(ExportFormats, AKeptLinesNumbersTakeTheirTextsLengths) {
  const int32_t quantities[] = {0,       1,        -1,        999,         1000,       -1000,
                                9999,    10000,    -99999,    999999,      1000000,    123456789,
                                INT32_MAX, INT32_MIN, -1000000000};
  const int32_t lineNumbers[] = {1, 9999, 10000, 2147483647};
  const int16_t warehouses[] = {0, 999, 1000, -1};
  for (int32_t q : quantities)
    for (int32_t n : lineNumbers)
      for (int16_t w : warehouses) {
        SCOPED_TRACE(::testing::Message() << q << " " << n << " " << w);
        char quantity[32], number[32], id[32];
        std::snprintf(quantity, sizeof quantity, "%0.3f", q / 1000.0);
        std::snprintf(number, sizeof number, "%04d", n);
        std::snprintf(id, sizeof id, "%03d%06d", w, 32767);
        EXPECT_EQ(KeptInvoiceLine(
                      InvoiceLineParts{n, H("FV 1"), -1, w, 32767, q, 1.5, H("kg"), -1}),
                  "\"" + std::string(number) + "\";\"FV 1\";\"" + id + "\";" + quantity +
                      ";1.50;kg\n");
      }
}

// Each field's text is taken up to its terminator, or whole when it fills the field without one
// (the next field's bytes never leak in): texts of every length around a word's, up to the width.
TEST(ExportFormats, AFieldIsTakenToItsTerminatorOrToItsWidth) {
  for (std::size_t length :
       {0u, 1u, 3u, 4u, 5u, 7u, 8u, 9u, 10u, 11u, 19u, 20u, 21u, 49u, 50u, 51u}) {
    SCOPED_TRACE(length);
    StockRow row;
    std::memset(&row, 'z', sizeof row);  // no terminator anywhere but where one is placed
    auto fill = [&](char* field, std::size_t width, char c) {
      const std::size_t n = length < width ? length : width;
      std::memset(field, c, n);
      if (n < width) field[n] = 0;
      return std::string(n, c);
    };
    const std::string a = fill(row.StockDate, sizeof row.StockDate, 'a');
    const std::string b = fill(row.ProductId, sizeof row.ProductId, 'b');
    const std::string c = fill(row.Stock, sizeof row.Stock, 'c');
    const std::string d = fill(row.Unit, sizeof row.Unit, 'd');
    const std::string e = fill(row.WarehouseSymbol, sizeof row.WarehouseSymbol, 'e');
    EXPECT_EQ(LineOf(kStockFile, row),
              "\"" + a + "\";\"" + b + "\";" + c + ";\"" + d + "\";\"" + e + "\"\n");
  }
}

// The host texts of a kept line are taken up to their terminators or their first 50
// characters, whatever follows them in the host's record.
TEST(ExportFormats, AKeptLineTakesAHostTextToItsTerminatorOrTo50Characters) {
  for (std::size_t length : {0u, 1u, 3u, 4u, 5u, 7u, 8u, 9u, 49u, 50u, 51u, 60u}) {
    SCOPED_TRACE(length);
    char document[64], unit[64], seller[64];
    for (auto [text, c] : {std::pair{document, 'b'}, {unit, 'u'}, {seller, 's'}}) {
      std::memset(text, 'z', 64);
      std::memset(text, c, length);
      if (length < 64) text[length] = 0;
    }
    const std::size_t kept = length < 50 ? length : 50;
    EXPECT_EQ(KeptInvoiceLine(InvoiceLineParts{1, document, -1, 1, 2, 1000, 1.0, unit, -1}),
              "\"0001\";\"" + std::string(kept, 'b') + "\";\"001000002\";1.000;1.00;" +
                  std::string(kept, 'u') + "\n");
    EXPECT_EQ(KeptHeaderLine(InvoiceHeaderParts{document, 5, H("04-03-2024"), unit, seller}),
              "\"" + std::string(kept, 'b') + "\";\"000005\";\"04-03-2024\";\"" +
                  std::string(kept, 'u') + "\";\"" + std::string(kept, 's') + "\"\n");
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
          std::string text(length, 'u');
          text[at] = char(b);
          std::string expected = text.substr(0, 50);
          if (blank) expected[at] = ' ';
          // In a host text of a kept line,
          EXPECT_EQ(KeptInvoiceLine(InvoiceLineParts{0, H("FV\t1"), -1, 0, 0, 0, 0.0,
                                                     H(text.c_str()), -1}),
                    "\"0000\";\"FV 1\";\"000000000\";0.000;0.00;" + expected + "\n");
          // and in a row's field.
          auto row = ZeroRow<StockRow>();
          std::memcpy(row.Unit, text.data(), length < sizeof row.Unit ? length : 50);
          std::strcpy(row.StockDate, "10\t03");
          EXPECT_EQ(LineOf(kStockFile, row), "\"10 03\";\"\";;\"" + expected + "\";\"\"\n");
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

/*
 * Turns rows into the semicolon-separated lines of the export files. The products, customers and
 * stock formats tie a file name and heading to a row size and a function that forms one line. The
 * info line is formed apart, from an InfoRecord.
 */
#include "files/export_formats.h"

#include <cstdio>
#include <cstring>

#include "collect/line_text.h"
#include "collect/rows.h"

namespace zolt {

namespace {

// The row arrives untyped, so nothing checks that it is a ProductRow: the format below must pair
// this function with that row's size.
void FormProductLine(char* line, const void* row) {
  const auto& r = *static_cast<const ProductRow*>(row);
  LineBuilder(line, kExportLineSize)
      .Quoted(r.ProductId).Separator()
      .Quoted(r.Name).Separator()
      .Quoted(r.Ean).End();
}

void FormCustomerLine(char* line, const void* row) {
  const auto& r = *static_cast<const CustomerRow*>(row);
  LineBuilder(line, kExportLineSize)
      .Quoted(r.CustomerId).Separator()
      .Quoted(r.Name).Separator()
      .Quoted(r.Address).Separator()
      .Quoted(r.City).Separator()
      .Quoted(r.PostalCode).Separator()
      .Quoted(r.Nip).End();
}

// Stock is the one column here written without quotes.
void FormStockLine(char* line, const void* row) {
  const auto& r = *static_cast<const StockRow*>(row);
  LineBuilder(line, kExportLineSize)
      .Quoted(r.StockDate).Separator()
      .Quoted(r.ProductId).Separator()
      .Plain(r.Stock).Separator()
      .Quoted(r.Unit).Separator()
      .Quoted(r.WarehouseSymbol).End();
}

}  // namespace

// The heading names the columns in the order the forming function writes them, so the two change
// together. A file name may have at most 12 characters, as PRODUKTY.TXT has: ExportFolderEntry
// cuts longer ones.
const ExportFileFormat kProductsFile = {
    "PRODUKTY.TXT", "IdProduktu;NazwaProduktu;EAN\n", sizeof(ProductRow), FormProductLine};
const ExportFileFormat kCustomersFile = {"ODBIORCY.TXT", "IdOdbiorcy;Nazwa;Adres;Miasto;Kod;NIP\n",
                                         sizeof(CustomerRow), FormCustomerLine};
// Their collections keep the finished lines (collect/finished_lines.h): no row to form a line of.
const ExportFileFormat kInvoiceHeadersFile = {
    "FAKT_NAG.TXT", "NumerFaktury;IdOdbiorcy;DataWystawienia;NumerFakturyK;Sprzedawca\n", 0,
    nullptr};
const ExportFileFormat kInvoiceLinesFile = {
    "FAKT_POZ.TXT", "NrPozycji;NumerFaktury;IdProduktu;Ilosc;WartoscNettoPoUpuscie;Jednostka\n",
    0, nullptr};
const ExportFileFormat kStockFile = {"STANY.TXT", "Data;IdProduktu;Stan;Jednostka;SymbolHali\n",
                                     sizeof(StockRow), FormStockLine};

void FormInfoLine(char* line, const InfoRecord& info) {
  std::snprintf(line, kExportLineSize, "\"%s\";\"%s\";\"%s\";\"%s\";\"Borvik\"\n", info.Symbol,
                info.Nip, info.DateFrom, info.DateTo);
  // The file's one data line takes the control-byte rule whole (its texts are the symbol and
  // the company's tax number); its own line feed stays.
  std::size_t end = std::strlen(line);
  // A line cut at kExportLineSize has lost its line feed; its last byte is then checked like the
  // others.
  if (end > 0 && line[end - 1] == '\n') --end;
  for (std::size_t i = 0; i < end; ++i)
    if (IsControlByte(line[i])) line[i] = ' ';
}

// Drops the hyphens: 123-45-67 becomes 1234567. Reading stops at the width even without a
// terminator; nip needs the size of InfoRecord::Nip, and characters beyond its room are left out.
void CompanyNipForInfo(char* nip, const char* companyNip, std::size_t companyNipWidth) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < companyNipWidth && companyNip[i] != '\0'; ++i)
    if (companyNip[i] != '-' && kept + 1 < sizeof(InfoRecord::Nip)) nip[kept++] = companyNip[i];
  nip[kept] = '\0';
}

}  // namespace zolt

#include "files/export_formats.h"

#include <cstdio>
#include <cstring>

#include "collect/rows.h"
#include "shell/host_calls.h"

namespace zolt {

namespace {

constexpr int32_t kCodeMazovia = 1;
constexpr int32_t kCodeExport = 3;

void FormProductLine(char* line, const void* row) {
  const auto& r = *static_cast<const ProductRow*>(row);
  std::snprintf(line, kExportLineSize, "\"%s\";\"%s\";\"%s\"\n", r.ProductId, r.Name, r.Ean);
}

void FormCustomerLine(char* line, const void* row) {
  const auto& r = *static_cast<const CustomerRow*>(row);
  std::snprintf(line, kExportLineSize, "\"%s\";\"%s\";\"%s\";\"%s\";\"%s\";\"%s\"\n",
                r.CustomerId, r.Name, r.Address, r.City, r.PostalCode, r.Nip);
}

void FormInvoiceHeaderLine(char* line, const void* row) {
  const auto& r = *static_cast<const InvoiceHeaderRow*>(row);
  std::snprintf(line, kExportLineSize, "\"%s\";\"%s\";\"%s\";\"%s\";\"%s\"\n", r.DocumentNumber,
                r.CustomerId, r.IssueDate, r.DocumentNumber2, r.Seller);
}

// Quantity, value and unit stand without quotes: the producer's system reads them that way.
void FormInvoiceLineLine(char* line, const void* row) {
  const auto& r = *static_cast<const InvoiceLineRow*>(row);
  std::snprintf(line, kExportLineSize, "\"%s\";\"%s\";\"%s\";%s;%s;%s\n", r.LineNumber,
                r.DocumentNumber, r.ProductId, r.Quantity, r.Value, r.Unit);
}

void FormStockLine(char* line, const void* row) {
  const auto& r = *static_cast<const StockRow*>(row);
  std::snprintf(line, kExportLineSize, "\"%s\";\"%s\";%s;\"%s\";\"%s\"\n", r.StockDate,
                r.ProductId, r.Stock, r.Unit, r.WarehouseSymbol);
}

}  // namespace

const ExportFileFormat kProductsFile = {
    "PRODUKTY.TXT", "IdProduktu;NazwaProduktu;EAN\n", sizeof(ProductRow), FormProductLine};
const ExportFileFormat kCustomersFile = {"ODBIORCY.TXT", "IdOdbiorcy;Nazwa;Adres;Miasto;Kod;NIP\n",
                                         sizeof(CustomerRow), FormCustomerLine};
const ExportFileFormat kInvoiceHeadersFile = {
    "FAKT_NAG.TXT", "NumerFaktury;IdOdbiorcy;DataWystawienia;NumerFakturyK;Sprzedawca\n",
    sizeof(InvoiceHeaderRow), FormInvoiceHeaderLine};
const ExportFileFormat kInvoiceLinesFile = {
    "FAKT_POZ.TXT", "NrPozycji;NumerFaktury;IdProduktu;Ilosc;WartoscNettoPoUpuscie;Jednostka\n",
    sizeof(InvoiceLineRow), FormInvoiceLineLine};
const ExportFileFormat kStockFile = {"STANY.TXT", "Data;IdProduktu;Stan;Jednostka;SymbolHali\n",
                                     sizeof(StockRow), FormStockLine};

void FormInfoLine(char* line, const InfoRecord& info) {
  std::snprintf(line, kExportLineSize, "\"%s\";\"%s\";\"%s\";\"%s\";\"Borvik\"\n", info.Symbol,
                info.Nip, info.DateFrom, info.DateTo);
}

void CompanyNipForInfo(char* nip, const char* companyNip, std::size_t companyNipWidth) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < companyNipWidth && companyNip[i] != '\0'; ++i)
    if (companyNip[i] != '-' && kept + 1 < sizeof(InfoRecord::Nip)) nip[kept++] = companyNip[i];
  nip[kept] = '\0';
}

bool PrintExportLine(HostStream* stream, char* line) {
  HostConvertText(line, line, kCodeMazovia, kCodeExport);
  return HostFilePrintf(stream, "%s", line) >= 0;
}

}  // namespace zolt

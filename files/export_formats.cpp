#include "files/export_formats.h"

#include <cstdio>
#include <cstring>

#include "collect/rows.h"
#include "contract/code_pages.h"
#include "contract/host_calls.h"

namespace zolt {

namespace {


// A control byte in a host text (a line feed in a document number, a tab in a unit or a product
// name) would split a line or its columns for the producer: it is written as a blank, as the
// customer row's texts already are. DEL (0x7F) is a control byte as much as those below 0x20, so
// that no file holds one. The rule is applied as the fields are copied into the line, so the line
// needs no pass of its own.
inline bool IsControlByte(char c) {
  return static_cast<unsigned char>(c) < 0x20 || c == '\x7f';
}

// Whether any of the four bytes of word is below 0x20 (the terminator among them) or DEL:
// subtracting 0x20 from each byte sets a high bit that was clear exactly when one is below 0x20,
// and a byte of word ^ 0x7F7F7F7F is zero exactly where word has DEL.
inline bool MayEndOrHoldControl(uint32_t word) {
  const uint32_t del = word ^ 0x7F7F7F7Fu;
  return (((word - 0x20202020u) & ~word) | ((del - 0x01010101u) & ~del)) & 0x80808080u;
}

// Forms one line of an export file: the row's field texts between separators, quoted or not,
// exactly as the file's row format places them ("\"%s\";\"%s\";%s\n" and so on), without a
// formatted print for every row. A field is read only within its width.
class LineBuilder {
 public:
  explicit LineBuilder(char* line) : line_(line) {}
  ~LineBuilder() { line_[at_] = 0; }

  template <std::size_t N>
  LineBuilder& Quoted(const char (&field)[N]) {
    return Char('"').Field(field, N).Char('"');
  }
  template <std::size_t N>
  LineBuilder& Plain(const char (&field)[N]) {
    return Field(field, N);
  }
  LineBuilder& Separator() { return Char(';'); }
  LineBuilder& End() { return Char('\n'); }

 private:
  // The field's text, up to its terminator or its width, in one pass, control bytes as blanks:
  // the texts are short, and a length scan and a copy call per field cost more than the bytes
  // they move.
  LineBuilder& Field(const char* field, std::size_t width) {
    const std::size_t room = kExportLineSize - 1 - at_;
    if (width > room) width = room;
    char* out = line_ + at_;
    std::size_t n = 0;
    // Four bytes at a time while none of them ends the text or is a control byte (the field is
    // read only within its width), then byte by byte.
    for (; n + 4 <= width; n += 4) {
      uint32_t word;
      std::memcpy(&word, field + n, 4);
      if (MayEndOrHoldControl(word)) break;
      std::memcpy(out + n, &word, 4);
    }
    for (; n < width && field[n] != 0; ++n) out[n] = IsControlByte(field[n]) ? ' ' : field[n];
    at_ += n;
    return *this;
  }
  LineBuilder& Char(char c) {
    if (at_ < kExportLineSize - 1) line_[at_++] = c;
    return *this;
  }
  char* line_;
  std::size_t at_ = 0;
};

void FormProductLine(char* line, const void* row) {
  const auto& r = *static_cast<const ProductRow*>(row);
  LineBuilder(line).Quoted(r.ProductId).Separator().Quoted(r.Name).Separator().Quoted(r.Ean).End();
}

void FormCustomerLine(char* line, const void* row) {
  const auto& r = *static_cast<const CustomerRow*>(row);
  LineBuilder(line)
      .Quoted(r.CustomerId).Separator()
      .Quoted(r.Name).Separator()
      .Quoted(r.Address).Separator()
      .Quoted(r.City).Separator()
      .Quoted(r.PostalCode).Separator()
      .Quoted(r.Nip).End();
}

void FormInvoiceHeaderLine(char* line, const void* row) {
  const auto& r = *static_cast<const InvoiceHeaderRow*>(row);
  LineBuilder(line)
      .Quoted(r.DocumentNumber).Separator()
      .Quoted(r.CustomerId).Separator()
      .Quoted(r.IssueDate).Separator()
      .Quoted(r.DocumentNumber2).Separator()
      .Quoted(r.Seller).End();
}

// Quantity, value and unit stand without quotes: the producer's system reads them that way.
void FormInvoiceLineLine(char* line, const void* row) {
  const auto& r = *static_cast<const InvoiceLineRow*>(row);
  LineBuilder(line)
      .Quoted(r.LineNumber).Separator()
      .Quoted(r.DocumentNumber).Separator()
      .Quoted(r.ProductId).Separator()
      .Plain(r.Quantity).Separator()
      .Plain(r.Value).Separator()
      .Plain(r.Unit).End();
}

void FormStockLine(char* line, const void* row) {
  const auto& r = *static_cast<const StockRow*>(row);
  LineBuilder(line)
      .Quoted(r.StockDate).Separator()
      .Quoted(r.ProductId).Separator()
      .Plain(r.Stock).Separator()
      .Quoted(r.Unit).Separator()
      .Quoted(r.WarehouseSymbol).End();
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
  // The file's one data line takes the control-byte rule whole (its texts are the symbol and
  // the company's tax number); its own line feed stays.
  std::size_t end = std::strlen(line);
  if (end > 0 && line[end - 1] == '\n') --end;
  for (std::size_t i = 0; i < end; ++i)
    if (IsControlByte(line[i])) line[i] = ' ';
}

void CompanyNipForInfo(char* nip, const char* companyNip, std::size_t companyNipWidth) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < companyNipWidth && companyNip[i] != '\0'; ++i)
    if (companyNip[i] != '-' && kept + 1 < sizeof(InfoRecord::Nip)) nip[kept++] = companyNip[i];
  nip[kept] = '\0';
}

bool PrintExportLine(HostStream* stream, char* line) {
  HostConvertText(line, line, kCodePageMazovia, kCodePageWindows1250);
  return HostFilePrintf(stream, "%s", line) >= 0;
}

}  // namespace zolt

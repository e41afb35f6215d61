#include "collect/finished_lines.h"

#include "collect/line_text.h"
#include "collect/text_functions.h"

namespace zolt {

void FormInvoiceLine(KeptLineHead* record, const InvoiceLineParts& parts) {
  char* text = KeptLineText(record);
  LineBuilder line(text, kLongestInvoiceLine + 1);
  line.Char('"')
      .Number(kNumberFieldSize,
              [&](char* out) { FormatPadded(out, kNumberFieldSize, parts.LineNumber, 4); })
      .Char('"').Separator().Char('"');
  const std::size_t documentAt = line.Length();
  line.Text(parts.DocumentNumber, kDocumentNumberChars);
  const std::size_t documentLength = line.Length() - documentAt;
  line.Char('"').Separator().Char('"')
      .Number(51, [&](char* out) { FormatProductId(out, 51, parts.Warehouse, parts.Product); })
      .Char('"').Separator()
      .Number(kNumberFieldSize, [&](char* out) { FormatThousandths(out, parts.Quantity); })
      .Separator();
  const std::size_t valueAt = line.Length();
  line.Number(kNumberFieldSize, [&](char* out) { FormatDecimal(out, parts.Value, 2); });
  const bool valueLeftOut = line.Length() == valueAt;
  line.Separator();
  if (parts.UnitLength < 0)
    line.Text(parts.Unit, kUnitChars);
  else
    line.Finished(parts.Unit, static_cast<std::size_t>(parts.UnitLength));
  line.End();
  record->Product = parts.Product;
  record->Warehouse = parts.Warehouse;
  record->EmptyValueDocument = valueLeftOut ? static_cast<uint8_t>(1 + documentLength) : 0;
  record->Length = static_cast<uint8_t>(line.Length());
}

void FormInvoiceHeader(KeptLineHead* record, const InvoiceHeaderParts& parts) {
  char* text = KeptLineText(record);
  {
    LineBuilder line(text, kLongestInvoiceHeaderLine + 1);
    line.Char('"').Text(parts.DocumentNumber, kDocumentNumberChars).Char('"').Separator()
        .Char('"')
        .Number(kNumberFieldSize,
                [&](char* out) { FormatPadded(out, kNumberFieldSize, parts.CustomerNumber, 6); })
        .Char('"').Separator()
        .Char('"').Text(parts.IssueDate, kDateFieldSize - 1).Char('"').Separator()
        .Char('"');
    if (parts.DocumentNumber2) line.Text(parts.DocumentNumber2, kDocumentNumberChars);
    line.Char('"').Separator()
        .Char('"').Text(parts.Seller, kSellerChars).Char('"').End();
    record->Length = static_cast<uint8_t>(line.Length());
  }
  record->Product = 0;
  record->Warehouse = 0;
  record->EmptyValueDocument = 0;
}

const char* EmptyValueDocumentOf(const KeptLineHead* line, std::size_t* length) {
  // The line begins with the quoted line number (digits only), then ";" and the quoted document
  // number.
  const char* text = KeptLineText(line);
  std::size_t at = 1;
  while (text[at] != '"') ++at;
  *length = line->EmptyValueDocument != 0 ? line->EmptyValueDocument - 1u : 0u;
  return text + at + 3;
}

}  // namespace zolt

#include "collect/finished_lines.h"

#include <cstring>

#include "collect/line_text.h"
#include "collect/text_functions.h"

namespace zolt {

void FormInvoiceHeader(KeptLineHead* record, const InvoiceHeaderParts& parts) {
  // As the invoice line: every field within its most, written without a check per character.
  char* const text = KeptLineText(record);
  char* o = text;
  *o++ = '"';
  o += CopyLineText(o, parts.DocumentNumber, kDocumentNumberChars);
  std::memcpy(o, "\";\"", 3);
  o += 3;
  o += FormatPadded(o, kNumberFieldSize, parts.CustomerNumber, 6);
  std::memcpy(o, "\";\"", 3);
  o += 3;
  o += CopyLineText(o, parts.IssueDate, kDateFieldSize - 1);
  std::memcpy(o, "\";\"", 3);
  o += 3;
  if (parts.DocumentNumber2) o += CopyLineText(o, parts.DocumentNumber2, kDocumentNumberChars);
  std::memcpy(o, "\";\"", 3);
  o += 3;
  o += CopyLineText(o, parts.Seller, kSellerChars);
  std::memcpy(o, "\"\n", 2);
  o += 2;
  *o = 0;
  record->Product = 0;
  record->Warehouse = 0;
  record->EmptyValueDocument = 0;
  record->Length = static_cast<uint8_t>(o - text);
}

void FinishText(FinishedText& finished, const char* hostText) {
  finished.Length = static_cast<int32_t>(CopyLineText(finished.Text, hostText, 50));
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

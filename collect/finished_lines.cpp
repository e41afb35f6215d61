#include "collect/finished_lines.h"

#include <cstring>

#include "collect/line_text.h"
#include "collect/text_functions.h"

namespace zolt {

namespace {

// A text already copied under the control-byte rule, whose buffer has room for whole words up to
// the next multiple of four: copied four bytes at a time (the bytes past length are overwritten
// by what follows it in the line, or stand past its end, in the record's room).
char* PutFinished(char* out, const char* text, std::size_t length) {
  for (std::size_t i = 0; i < length; i += 4) std::memcpy(out + i, text + i, 4);
  return out + length;
}

[[gnu::always_inline]] inline char* PutText(char* out, const char* text, int32_t length,
                                            std::size_t maxChars) {
  if (length < 0) return out + CopyLineText(out, text, maxChars);
  return PutFinished(out, text, static_cast<std::size_t>(length));
}

}  // namespace

void FormInvoiceLine(KeptLineHead* record, const InvoiceLineParts& parts) {
  // Every field within its most, so the line stays within kLongestInvoiceLine: it is written
  // without a check per character. The number formatters are inline and give the lengths of
  // what they wrote; where one writes a byte past its text, the next field writes over it.
  char* const text = KeptLineText(record);
  char* o = text;
  *o++ = '"';
  o += FormatPadded(o, kNumberFieldSize, parts.LineNumber, 4);
  std::memcpy(o, "\";\"", 3);
  o += 3;
  char* const document = o;
  o = PutText(o, parts.DocumentNumber, parts.DocumentLength, kDocumentNumberChars);
  const std::size_t documentLength = static_cast<std::size_t>(o - document);
  std::memcpy(o, "\";\"", 3);
  o += 3;
  o += FormatProductId(o, 51, parts.Warehouse, parts.Product);
  std::memcpy(o, "\";", 2);
  o += 2;
  o += FormatThousandths(o, parts.Quantity);
  *o++ = ';';
  const auto valueLength = static_cast<std::size_t>(FormatDecimal(o, parts.Value, 2));
  o += valueLength;
  *o++ = ';';
  o = PutText(o, parts.Unit, parts.UnitLength, kUnitChars);
  *o++ = '\n';
  *o = 0;
  record->Product = parts.Product;
  record->Warehouse = parts.Warehouse;
  record->EmptyValueDocument = valueLength == 0 ? static_cast<uint8_t>(1 + documentLength) : 0;
  record->Length = static_cast<uint8_t>(o - text);
}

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

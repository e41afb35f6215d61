#include "collect/finished_lines.h"

#include <cstring>

#include "collect/line_text.h"
#include "collect/number_text.h"
#include "collect/text_functions.h"

namespace zolt {

namespace {

// A text already copied under the control-byte rule, in a buffer of kFinishedTextRoom bytes:
// most are short (a document number, a unit) and go as one copy of sixteen bytes, the others
// four bytes at a time. The bytes written past the text lie within the record's room for its
// longest line: what follows in the line writes over them, or they stand past its terminator,
// where nothing reads them.
char* PutFinished(char* out, const char* text, std::size_t length) {
  static_assert(kFinishedTextRoom >= 16, "");
  if (length <= 16) {
    std::memcpy(out, text, 16);
  } else {
    for (std::size_t i = 0; i < length; i += 4) std::memcpy(out + i, text + i, 4);
  }
  return out + length;
}

char* PutText(char* out, const char* text, int32_t length, std::size_t maxChars) {
  if (length < 0) return out + CopyLineText(out, text, maxChars);
  return PutFinished(out, text, static_cast<std::size_t>(length));
}

}  // namespace

void FormInvoiceLine(KeptLineHead* record, const InvoiceLineParts& parts) {
  // Every field within its most, so the line stays within kLongestInvoiceLine: it is written
  // without a check per character. The numbers go straight into place; where a writer puts a
  // byte past its digits, the next field's bytes write over it.
  char* const text = KeptLineText(record);
  char* o = text;
  *o++ = '"';
  o += number_text::WritePadded4(o, parts.LineNumber);
  std::memcpy(o, "\";\"", 3);
  o += 3;
  char* const document = o;
  o = PutText(o, parts.DocumentNumber, parts.DocumentLength, kDocumentNumberChars);
  const std::size_t documentLength = static_cast<std::size_t>(o - document);
  std::memcpy(o, "\";\"", 3);
  o += 3;
  if (number_text::WriteProductId(o, parts.Warehouse, parts.Product))
    o += 9;
  else
    o += FormatProductId(o, 51, parts.Warehouse, parts.Product);
  std::memcpy(o, "\";", 2);
  o += 2;
  o += number_text::WriteThousandths(o, parts.Quantity);
  *o++ = ';';
  uint64_t valueBits;
  std::memcpy(&valueBits, &parts.Value, sizeof valueBits);
  int32_t valueLength = number_text::WriteFixed<2>(o, valueBits);
  if (valueLength < 0) valueLength = FormatDecimal(o, parts.Value, 2);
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
  o += number_text::WritePadded6(o, parts.CustomerNumber);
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

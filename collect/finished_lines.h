// The invoice line (FAKT_POZ.TXT) and invoice header (FAKT_NAG.TXT) rows as the finished lines
// their files get: formed once, from the host's records, into the record of a kept line
// (collect/collections.h); the writer hands each to the host as it stands.
#pragma once

#include <cstddef>
#include <cstdint>

#include <cstring>

#include "collect/collections.h"
#include "collect/line_text.h"
#include "collect/text_functions.h"

namespace zolt {

// Characters of the texts the lines take from the host's records.
constexpr std::size_t kDocumentNumberChars = 50;
constexpr std::size_t kUnitChars = 50;
constexpr std::size_t kSellerChars = 50;

// What one invoice line is formed from. Its two texts are each either a host text (length < 0),
// taken up to its terminator or 50 characters (its first 50 bytes readable), or a text already
// copied under the control-byte rule (FinishedText), of that length, in a buffer with room for
// whole words up to the next multiple of four (kFinishedTextRoom).
struct InvoiceLineParts {
  int32_t LineNumber;          // "%04d"
  const char* DocumentNumber;
  int32_t DocumentLength;
  int16_t Warehouse;           // the product identifier "%03d%06d" of both
  int16_t Product;
  int32_t Quantity;            // thousandths of a unit, three decimals
  double Value;                // two decimals, left out when its text has no room
  const char* Unit;
  int32_t UnitLength;
};

// A host text of at most 50 characters copied once under the control-byte rule, to be placed in
// many lines (a document's number in each of its lines).
constexpr std::size_t kFinishedTextRoom = 52;
struct FinishedText {
  char Text[kFinishedTextRoom];
  int32_t Length;
};
void FinishText(FinishedText& finished, const char* hostText);

// What one invoice header is formed from.
struct InvoiceHeaderParts {
  const char* DocumentNumber;   // host texts, up to their terminators or 50 characters
  int32_t CustomerNumber;       // "%06d"
  const char* IssueDate;        // in the export date form (at most 10 characters)
  const char* DocumentNumber2;  // null: an empty field
  const char* Seller;
};

// The longest line of each, without its terminator: every field at its most.
constexpr std::size_t kLongestInvoiceLine = 1 + 20 + 3 + kDocumentNumberChars + 3 + 50 + 2 + 20 +
                                            1 + 20 + 1 + kUnitChars + 1;
constexpr std::size_t kLongestInvoiceHeaderLine = 1 + kDocumentNumberChars + 3 + 20 + 3 + 10 + 3 +
                                                  kDocumentNumberChars + 3 + kSellerChars + 2;
static_assert(kLongestInvoiceLine <= 255 && kLongestInvoiceHeaderLine <= 255,
              "a kept line's length fits its byte");
constexpr std::size_t kInvoiceLineRecord = KeptRecordSize(kLongestInvoiceLine);
constexpr std::size_t kInvoiceHeaderRecord = KeptRecordSize(kLongestInvoiceHeaderLine);

// Fill a kept record (head, text and terminator) of kInvoiceLineRecord or kInvoiceHeaderRecord
// bytes: "\"%s\";\"%s\";\"%s\";%s;%s;%s\n" and "\"%s\";\"%s\";\"%s\";\"%s\";\"%s\"\n", every host
// text's control bytes as blanks. The invoice line's former is inline (below): it runs for every
// line, and where it is inlined the parts are never stored as a struct.
inline void FormInvoiceLine(KeptLineHead* record, const InvoiceLineParts& parts);
void FormInvoiceHeader(KeptLineHead* record, const InvoiceHeaderParts& parts);

// The document number's text in a kept invoice line whose value was left out
// (EmptyValueDocument != 0), and its length.
const char* EmptyValueDocumentOf(const KeptLineHead* line, std::size_t* length);

namespace finished_lines {

// A text already copied under the control-byte rule, whose buffer has room for whole words up to
// the next multiple of four: copied four bytes at a time (the bytes past length are overwritten
// by what follows it in the line, or stand past its end, in the record's room).
[[gnu::always_inline]] inline char* PutFinished(char* out, const char* text, std::size_t length) {
  for (std::size_t i = 0; i < length; i += 4) std::memcpy(out + i, text + i, 4);
  return out + length;
}

[[gnu::always_inline]] inline char* PutText(char* out, const char* text, int32_t length,
                                            std::size_t maxChars) {
  if (length < 0) return out + CopyLineText(out, text, maxChars);
  return PutFinished(out, text, static_cast<std::size_t>(length));
}

}  // namespace finished_lines

[[gnu::always_inline]]
inline void FormInvoiceLine(KeptLineHead* record, const InvoiceLineParts& parts) {
  using finished_lines::PutText;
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

}  // namespace zolt

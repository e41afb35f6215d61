// The invoice line (FAKT_POZ.TXT) and invoice header (FAKT_NAG.TXT) rows as the finished lines
// their files get: formed once, from the host's records, into the record of a kept line
// (collect/collections.h); the writer hands each to the host as it stands.
#pragma once

#include <cstddef>
#include <cstdint>

#include "collect/collections.h"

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
// text's control bytes as blanks.
void FormInvoiceLine(KeptLineHead* record, const InvoiceLineParts& parts);
void FormInvoiceHeader(KeptLineHead* record, const InvoiceHeaderParts& parts);

// The document number's text in a kept invoice line whose value was left out
// (EmptyValueDocument != 0), and its length.
const char* EmptyValueDocumentOf(const KeptLineHead* line, std::size_t* length);

}  // namespace zolt

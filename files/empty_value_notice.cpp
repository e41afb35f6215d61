#include "files/empty_value_notice.h"

#include <cstring>

#include "collect/rows.h"
#include "collect/text_functions.h"
#include "contract/mazovia.h"
#include "files/checked_format.h"

namespace zolt {

namespace {

inline constexpr auto kEmptyValueNotice = mazovia::Encode(
    "\n\nWartość pozycji dokumentu %s jest za długa dla pliku FAKT_POZ.TXT i została zapisana "
    "pusta (pozycji z pustą wartością: %d): eksport jest niekompletny!\n"
    "Popraw dokument i powtórz eksport.");

}  // namespace

bool AppendEmptyValueNotice(char* text, std::size_t size, const RecArray& invoiceLines) {
  int emptyValues = 0;
  const InvoiceLineRow* first = nullptr;
  for (int32_t i = 0; i < invoiceLines.Count; ++i) {
    const auto& row = RowAt<InvoiceLineRow>(invoiceLines, i);
    if (row.Value[0] != 0) continue;
    if (first == nullptr) first = &row;
    ++emptyValues;
  }
  if (first == nullptr) return false;

  // The document number as the file shows it: a control byte in it would break the log's line.
  char document[sizeof first->DocumentNumber];
  CopyText(document, first->DocumentNumber, sizeof document - 1);
  for (char* c = document; *c != 0; ++c)
    if (static_cast<unsigned char>(*c) < 0x20 || *c == '\x7f') *c = ' ';

  const std::size_t used = std::strlen(text);
  if (used + 1 >= size) return true;
  FormatChecked<kEmptyValueNotice>(text + used, size - used, static_cast<const char*>(document),
                                   emptyValues);
  return true;
}

}  // namespace zolt

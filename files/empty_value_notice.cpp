/*
 * Adds to the end of a run's text a notice about invoice lines written with an empty value, built
 * from the tally's first such line and its count.
 */
#include "files/empty_value_notice.h"

#include <cstring>

#include "collect/finished_lines.h"
#include "contract/mazovia.h"
#include "files/checked_format.h"

namespace zolt {

namespace {

inline constexpr auto kEmptyValueNotice = mazovia::Encode(
    "\n\nWartość pozycji dokumentu %s jest za długa dla pliku FAKT_POZ.TXT i została zapisana "
    "pusta (pozycji z pustą wartością: %d): eksport jest niekompletny!\n"
    "Popraw dokument i powtórz eksport.");

}  // namespace

bool AppendEmptyValueNotice(char* text, std::size_t size, const EmptyValueTally& emptyValues) {
  const KeptLineHead* first = emptyValues.First();
  if (first == nullptr) return false;

  // The document number as the file shows it (its control bytes already blanks, so that the
  // log's line holds together).
  std::size_t length = 0;
  // The number is taken by its length, so the terminator is added here, in the byte document has
  // beyond kDocumentNumberChars.
  const char* number = EmptyValueDocumentOf(first, &length);
  char document[kDocumentNumberChars + 1];
  if (length > kDocumentNumberChars) length = kDocumentNumberChars;
  std::memcpy(document, number, length);
  document[length] = 0;

  // With size 100 and 99 characters used only the terminator fits: nothing is added, but true
  // still reports the empty values.
  const std::size_t used = std::strlen(text);
  if (used + 1 >= size) return true;
  FormatChecked<kEmptyValueNotice>(text + used, size - used, static_cast<const char*>(document),
                                   static_cast<int>(emptyValues.Count()));
  return true;
}

}  // namespace zolt

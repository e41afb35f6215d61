// What a test reads of the collections that keep finished lines (the invoice lines and headers):
// each line's text, and its fields split at the separators with their quotes taken off. The
// tests' texts hold no ';' of their own, so the split is the file's columns.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "collect/collections.h"

namespace zolt::testing {

std::vector<std::string> KeptLineTexts(const RecArray& lines);

// A text as the host's records hold one: in a field with room behind it (the line builders read
// a host text within its first 50 bytes, terminator or not), zero after the text.
class HostText {
 public:
  explicit HostText(const char* text) { std::strncpy(bytes_, text, sizeof bytes_ - 1); }
  operator const char*() const { return bytes_; }

 private:
  char bytes_[64] = {};
};

struct InvoiceLineFields {
  std::string LineNumber, DocumentNumber, ProductId, Quantity, Value, Unit;
  int16_t Product = 0;
  int16_t Warehouse = 0;
};
struct InvoiceHeaderFields {
  std::string DocumentNumber, CustomerId, IssueDate, DocumentNumber2, Seller;
};

// The fields of one finished line (its text, ending in "\n").
InvoiceLineFields InvoiceLineOf(const std::string& text);
InvoiceHeaderFields InvoiceHeaderOf(const std::string& text);

std::vector<InvoiceLineFields> InvoiceLinesOf(const RecArray& lines);
std::vector<InvoiceHeaderFields> InvoiceHeadersOf(const RecArray& headers);

// One field of every line: Column(InvoiceLinesOf(rows), &InvoiceLineFields::LineNumber).
template <typename Fields>
std::vector<std::string> Column(const std::vector<Fields>& lines, std::string Fields::*field) {
  std::vector<std::string> out;
  for (const Fields& f : lines) out.push_back(f.*field);
  return out;
}

}  // namespace zolt::testing

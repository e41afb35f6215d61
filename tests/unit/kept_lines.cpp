/*
 * Turns the lines kept in a RecArray back into text and named fields that tests can compare.
 * KeptLineTexts walks the collection, Columns splits one text at its semicolons, and the functions
 * above them put the columns into structs by position. Malformed input is reported as a test
 * failure while the helpers carry on.
 */
#include "tests/unit/kept_lines.h"

#include <gtest/gtest.h>

namespace zolt::testing {

namespace {

// The columns of a line without its line feed; a quoted column loses its enclosing quotes.
std::vector<std::string> Columns(const std::string& text, std::size_t expected) {
  std::string body = text;
  EXPECT_FALSE(body.empty() || body.back() != '\n') << "a line ends in a line feed: " << text;
  if (!body.empty() && body.back() == '\n') body.pop_back();
  std::vector<std::string> columns;
  std::size_t from = 0;
  for (;;) {
    const std::size_t to = body.find(';', from);
    // The last column runs to the end of the text, so a closing semicolon yields one more, empty
    // column: a;"b"; gives a, b and an empty string.
    std::string column = body.substr(from, to == std::string::npos ? to : to - from);
    if (column.size() >= 2 && column.front() == '"' && column.back() == '"')
      column = column.substr(1, column.size() - 2);
    columns.push_back(column);
    if (to == std::string::npos) break;
    from = to + 1;
  }
  EXPECT_EQ(columns.size(), expected) << text;
  // Callers index columns without checking, so a short line is padded with empty strings after its
  // failure is recorded.
  columns.resize(expected);
  return columns;
}

}  // namespace

std::vector<std::string> KeptLineTexts(const RecArray& lines) {
  std::vector<std::string> out;
  KeptLines kept(lines);
  for (int32_t i = 0; i < lines.Count; ++i) {
    const KeptLineHead* head = kept.Next();
    if (head == nullptr) {
      ADD_FAILURE() << "the collection counts " << lines.Count << " lines and keeps " << i;
      break;
    }
    out.emplace_back(KeptLineText(head), head->Length);
  }
  EXPECT_EQ(kept.Next(), nullptr) << "no line kept beyond the count";
  return out;
}

InvoiceLineFields InvoiceLineOf(const std::string& text) {
  const auto c = Columns(text, 6);
  InvoiceLineFields f;
  f.LineNumber = c[0];
  f.DocumentNumber = c[1];
  f.ProductId = c[2];
  f.Quantity = c[3];
  f.Value = c[4];
  f.Unit = c[5];
  return f;
}

InvoiceHeaderFields InvoiceHeaderOf(const std::string& text) {
  const auto c = Columns(text, 5);
  return InvoiceHeaderFields{c[0], c[1], c[2], c[3], c[4]};
}

std::vector<InvoiceLineFields> InvoiceLinesOf(const RecArray& lines) {
  std::vector<InvoiceLineFields> out;
  const auto texts = KeptLineTexts(lines);
  // A second walk in step with the texts, since product and warehouse come from the line's head
  // and not from its text. Each text came from a head, so Next has one for every pass.
  KeptLines kept(lines);
  for (const std::string& text : texts) {
    const KeptLineHead* head = kept.Next();
    out.push_back(InvoiceLineOf(text));
    out.back().Product = head->Product;
    out.back().Warehouse = head->Warehouse;
  }
  return out;
}

std::vector<InvoiceHeaderFields> InvoiceHeadersOf(const RecArray& headers) {
  std::vector<InvoiceHeaderFields> out;
  for (const std::string& text : KeptLineTexts(headers)) out.push_back(InvoiceHeaderOf(text));
  return out;
}

}  // namespace zolt::testing

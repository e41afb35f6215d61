// Fuzz targets for the text functions: the address splitting and the quote doubling.
#include <cstring>
#include <string>
#include <vector>

#include "collect/address.h"
#include "collect/text_functions.h"
#include "tests/fuzz/fuzz_targets.h"

namespace zolt::fuzz {

namespace {

// Terminated within its width.
bool Terminated(const char* field, std::size_t width) { return std::memchr(field, 0, width) != nullptr; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Every run of double quotes has an even length: each quote of the text stands doubled.
bool QuotesDoubled(const std::string& text) {
  std::size_t run = 0;
  for (char c : text + '\0') {
    if (c == '"') {
      ++run;
    } else {
      if (run % 2 != 0) return false;
      run = 0;
    }
  }
  return true;
}

}  // namespace

// The input is the address text (up to its first zero byte). The parts are terminated within
// their fields, each one is a piece of the address as the splitter sees it (its first 255
// characters), and a postal code has the form 00-000.
const char* SplitAddressEntry(const uint8_t* data, std::size_t size) {
  std::vector<char> address(data, data + size);
  address.push_back(0);
  // Fields the size the callers give, filled with a pattern so that a missing terminator shows.
  std::vector<char> street(kStreetWorkSize, 'S'), code(kPostalCodeSize, 'K'), city(kCitySize, 'C');
  SplitAddress(address.data(), street.data(), code.data(), city.data());

  if (!Terminated(street.data(), street.size())) return "street not terminated within its field";
  if (!Terminated(code.data(), code.size())) return "postal code not terminated within its field";
  if (!Terminated(city.data(), city.size())) return "city not terminated within its field";
  const std::string seen = std::string(address.data()).substr(0, kStreetWorkSize - 1);
  for (const char* part : {street.data(), code.data(), city.data()}) {
    if (seen.find(part) == std::string::npos) return "a part that is not a piece of the address";
    const std::size_t n = std::strlen(part);
    if (n > 0 && (part[0] == ' ' || part[n - 1] == ' ')) return "a part with blanks at an end";
  }
  if (std::strlen(city.data()) > kCitySize - 1) return "city longer than 50 characters";
  const char* c = code.data();
  if (c[0] != 0 && !(std::strlen(c) == 6 && IsDigit(c[0]) && IsDigit(c[1]) && c[2] == '-' &&
                     IsDigit(c[3]) && IsDigit(c[4]) && IsDigit(c[5])))
    return "a postal code that is not 00-000";
  return nullptr;
}

// Two bytes choose the field width (1 .. 1024, the widest the quoting works in), the rest is
// the text, cut to fit the field. The result is terminated within the field, holds every quote
// doubled, and is the longest start of the text that fits with its quotes doubled.
const char* QuoteForCsvEntry(const uint8_t* data, std::size_t size) {
  if (size < 2) return nullptr;
  const std::size_t width = 1 + (data[0] | std::size_t(data[1]) << 8) % 1024;
  std::vector<char> field(width, 0);  // exactly the field, so that a write past it is caught
  std::size_t n = 0;
  for (std::size_t i = 2; i < size && n + 1 < width && data[i] != 0; ++i) field[n++] = char(data[i]);
  const std::string original(field.data(), n);

  QuoteForCsv(field.data(), width);

  if (!Terminated(field.data(), width)) return "not terminated within its field";
  const std::string result(field.data());
  if (!QuotesDoubled(result)) return "a quote that is not doubled";
  std::string undoubled;
  for (std::size_t i = 0; i < result.size(); ++i) {
    undoubled += result[i];
    if (result[i] == '"') ++i;
  }
  if (original.compare(0, undoubled.size(), undoubled) != 0) return "not a start of the text";
  if (undoubled.size() < original.size()) {
    const std::size_t next = original[undoubled.size()] == '"' ? 2 : 1;
    if (result.size() + next <= width - 1) return "stopped before the field was full";
  }
  return nullptr;
}

}  // namespace zolt::fuzz

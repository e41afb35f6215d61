// Formatted text for the host's services that take a format and its arguments.
#include <cstdio>
#include <string>

#include "host/torvel/state.h"

namespace torvel {

bool FormatToString(const char* format, va_list args, std::string* out) {
  out->clear();
  va_list measure;
  va_copy(measure, args);
  const int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (length < 0) return false;
  out->resize(std::size_t(length) + 1);
  va_list write;
  va_copy(write, args);
  std::vsnprintf(out->data(), out->size(), format, write);
  va_end(write);
  out->resize(std::size_t(length));
  return true;
}

}  // namespace torvel

// Escaping and cutting of quoted texts (see shown_text.h).
#include "host/dataset/shown_text.h"

#include <cstdio>

namespace torvel {
namespace {

// Length of the UTF-8 sequence that starts with lead and is complete in the rest of the text,
// or 0 when it is not one.
std::size_t SequenceLength(std::string_view s, std::size_t i) {
  const unsigned char lead = static_cast<unsigned char>(s[i]);
  const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3
                           : (lead >> 3) == 0x1E ? 4 : 0;
  if (length == 0 || i + length > s.size()) return 0;
  for (std::size_t k = 1; k < length; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
  return length;
}

void AppendEscape(std::string* out, const char* format, unsigned value) {
  char buffer[12];
  std::snprintf(buffer, sizeof buffer, format, value);
  *out += buffer;
}

}  // namespace

std::string ShownText(std::string_view utf8, std::size_t maxCharacters) {
  std::string out;
  std::size_t shown = 0;
  for (std::size_t i = 0; i < utf8.size(); ++shown) {
    if (shown == maxCharacters) {
      out += "...";
      break;
    }
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    const std::size_t length = SequenceLength(utf8, i);
    if (length == 0) {
      AppendEscape(&out, "\\x%02X", c);
      ++i;
    } else if (c == '\n') {
      out += "\\n", ++i;
    } else if (c == '\r') {
      out += "\\r", ++i;
    } else if (c == '\t') {
      out += "\\t", ++i;
    } else if (c < 0x20 || c == 0x7F) {
      AppendEscape(&out, "\\u%04X", c), ++i;
    } else if (length == 2 && c == 0xC2 && static_cast<unsigned char>(utf8[i + 1]) < 0xA0) {
      // U+0080..U+009F, the C1 controls.
      AppendEscape(&out, "\\u%04X", static_cast<unsigned char>(utf8[i + 1])), i += 2;
    } else {
      out.append(utf8.substr(i, length));
      i += length;
    }
  }
  return out;
}

}  // namespace torvel

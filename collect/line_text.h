// How the texts of an export file's line are put together: the fields between quotes and
// separators, each copied with the control-byte rule, so that a finished line needs no pass of
// its own. The writer forms the lines of its collections with it, and the invoice line and header
// builders keep their rows as the lines they form with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zolt {

// A control byte in a host text (a line feed in a document number, a tab in a unit or a product
// name) would split a line or its columns for the producer: it is written as a blank, as the
// customer row's texts already are. DEL (0x7F) is a control byte as much as those below 0x20, so
// that no file holds one.
inline bool IsControlByte(char c) {
  return static_cast<unsigned char>(c) < 0x20 || c == '\x7f';
}

// A flag (the byte's high bit) for each of the four bytes of word that is below 0x20 (the
// terminator among them) or DEL: subtracting 0x20 from each byte sets a high bit that was clear
// exactly when one is below 0x20, and a byte of word ^ 0x7F7F7F7F is zero exactly where word has
// DEL. A borrow can flag a byte above one that is flagged rightly, never below it: the lowest flag
// is the first such byte.
inline uint32_t EndOrControlFlags(uint32_t word) {
  const uint32_t del = word ^ 0x7F7F7F7Fu;
  return (((word - 0x20202020u) & ~word) | ((del - 0x01010101u) & ~del)) & 0x80808080u;
}

// Copies text up to its terminator or its first maxChars characters, whichever comes first,
// control bytes as blanks, into out (room for maxChars, no terminator written); returns how many
// were copied. text is read only within its first maxChars bytes. The texts are short, and a
// length scan and a copy call per field cost more than the bytes they move.
inline std::size_t CopyLineText(char* out, const char* text, std::size_t maxChars) {
  std::size_t n = 0;
  // Four bytes at a time while none of them ends the text or is a control byte. The word that
  // holds the first such byte is stored whole too (out has room for it), and the bytes from
  // that one on go byte by byte: most often it is the terminator, and the copy ends there.
  for (; n + 4 <= maxChars; n += 4) {
    uint32_t word;
    std::memcpy(&word, text + n, 4);
    std::memcpy(out + n, &word, 4);
    const uint32_t flags = EndOrControlFlags(word);
    if (flags != 0) {
      // Little-endian: the first byte's flag is the lowest.
      n += static_cast<std::size_t>(__builtin_ctz(flags)) / 8;
      if (text[n] == 0) return n;
      break;
    }
  }
  for (; n < maxChars && text[n] != 0; ++n) out[n] = IsControlByte(text[n]) ? ' ' : text[n];
  return n;
}

// Forms one line: field texts between separators, quoted or not, exactly as the file's row
// format places them ("\"%s\";\"%s\";%s\n" and so on), without a formatted print. The line has
// size bytes; nothing is written past them, and the line is terminated when the builder ends.
class LineBuilder {
 public:
  LineBuilder(char* line, std::size_t size) : line_(line), size_(size) {}
  ~LineBuilder() { line_[at_] = 0; }
  LineBuilder(const LineBuilder&) = delete;
  LineBuilder& operator=(const LineBuilder&) = delete;

  // A row's field of N bytes: its text up to its terminator, or whole when it fills the field.
  template <std::size_t N>
  LineBuilder& Quoted(const char (&field)[N]) {
    return Char('"').Text(field, N).Char('"');
  }
  template <std::size_t N>
  LineBuilder& Plain(const char (&field)[N]) {
    return Text(field, N);
  }
  // A text of at most maxChars characters, up to its terminator; its first maxChars bytes must
  // be readable (a host record's field has the record behind it), whatever follows the text.
  LineBuilder& Text(const char* text, std::size_t maxChars) {
    at_ += CopyLineText(line_ + at_, text, maxChars < Room() ? maxChars : Room());
    return *this;
  }
  LineBuilder& Char(char c) {
    if (Room() > 0) line_[at_++] = c;
    return *this;
  }
  LineBuilder& Separator() { return Char(';'); }
  LineBuilder& End() { return Char('\n'); }

 private:
  std::size_t Room() const { return size_ - 1 - at_; }
  char* line_;
  std::size_t size_;
  std::size_t at_ = 0;
};

}  // namespace zolt

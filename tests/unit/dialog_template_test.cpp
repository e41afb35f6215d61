// The options dialog template, read back byte by byte and compared with the dialog's tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/dialog_template.h"
#include "host/screen/codepage.h"

namespace zolt {
namespace {

// One shape serves both record layouts. The last two fields are compared for kind 5 only, and the
// text for the other kinds only.
struct Expected {
  uint16_t kind, id, flags, key, column, row, width, height;
  const char* text;    // UTF-8 with the markup bytes; null for an input line
  uint16_t maxLength;  // input lines
  // A date input must hold 2 at bytes 35 and 36 of its record, other inputs 0.
  bool date;
};

// The dialog record and its 16 items as the dialog's description gives them.
const Expected kDialog = {0xFFFF, 20042, 0, 0, 0, 0, 55, 15, "Nasze dane do wysyłki", 0, false};
// The order is the template's own, since the records are walked one after another. The ids of the
// F2, F3 and F4 labels come back as the key of the line that follows: label 0x3C00 goes with item
// 17166, whose key is 0x3C00. The first two labels carry the ASCII code of their hotkey, 0x4F for
// O and 0x44 for D.
const Expected kItems[16] = {
    {3, 0xFFFF, 0, 0x004F, 3, 2, 9, 1, "Okres ~O~d:", 0, false},
    {5, 0xFFFF, 0x0400, 0, 13, 2, 13, 1, nullptr, 8, true},
    {3, 0xFFFF, 0, 0x0044, 27, 2, 9, 1, "Okres ~D~o:", 0, false},
    {5, 0xFFFF, 0x0400, 0, 37, 2, 13, 1, nullptr, 8, true},
    {3, 0x3C00, 0, 0, 3, 4, 20, 1, "\x02" "F2\x01 Z magazynów źr.", 0, false},
    {0, 17166, 0x0180, 0x3C00, 23, 4, 29, 1, " ", 0, false},
    {3, 0x3D00, 0, 0, 3, 5, 20, 1, "\x02" "F3\x01 Z grup towarow.", 0, false},
    {0, 17167, 0x0180, 0x3D00, 23, 5, 29, 1, " ", 0, false},
    {3, 0x3E00, 0, 0, 3, 6, 20, 1, "\x02" "F4\x01 Z kategorii", 0, false},
    {0, 17168, 0x0180, 0x3E00, 23, 6, 29, 1, " ", 0, false},
    {3, 0x3F00, 0, 0, 3, 8, 19, 1, "\x02" "F5\x01 Nasz symbol:", 0, false},
    {5, 16668, 0x0400, 0, 23, 8, 29, 1, nullptr, 20, false},
    {3, 0x4000, 0, 0, 3, 10, 16, 1, "\x02" "F6\x01 Ścieżka:", 0, false},
    {5, 0xFFFF, 0x0400, 0, 23, 10, 29, 1, nullptr, 200, false},
    {0, 20481, 0, 0x8600, 10, 12, 15, 1, "\x05" "F12\x01 OK", 0, false},
    {0, 20482, 0, 0x001B, 29, 12, 15, 1, "\x05" "ESC\x01 Anuluj", 0, false},
};

// Reads numbers at any offset, aligned or not, straight from the array. It neither owns the bytes
// nor checks bounds, so the array must outlive it and offsets must stay inside.
class Bytes {
 public:
  explicit Bytes(const unsigned char* b) : b_(b) {}
  unsigned U8(std::size_t at) const { return b_[at]; }
  // The low byte comes first: 0x59 0x02 reads as 0x0259, which is 601.
  unsigned U16(std::size_t at) const { return b_[at] | (b_[at + 1] << 8); }
  uint32_t U32(std::size_t at) const { return U16(at) | (uint32_t(U16(at + 2)) << 16); }
  // The text ends at the first zero byte, which is not part of the result; whoever steps over the
  // text has to add one for it.
  std::string Text(std::size_t at) const { return reinterpret_cast<const char*>(b_ + at); }

 private:
  const unsigned char* b_;
};

// Checks one record starting at `at` against e; returns the offset of the next record.
std::size_t CheckRecord(const Bytes& t, std::size_t at, const Expected& e, const std::string& name) {
  // The checks below show only offsets and values, so the trace adds to each failure which record
  // it belongs to and where that record starts.
  SCOPED_TRACE(name + " at byte " + std::to_string(at));
  EXPECT_EQ(t.U16(at), e.kind);
  // Kind 5 has two more words after the kind, so its id and the fields up to the height lie four
  // bytes further on than in the other records.
  if (e.kind == 5) {
    EXPECT_EQ(t.U16(at + 2), 38u);
    EXPECT_EQ(t.U16(at + 4), 5u);
    EXPECT_EQ(t.U16(at + 6), e.id);
    EXPECT_EQ(t.U16(at + 8), e.flags);
    EXPECT_EQ(t.U16(at + 10), e.key);
    EXPECT_EQ(t.U16(at + 12), e.column);
    EXPECT_EQ(t.U16(at + 14), e.row);
    EXPECT_EQ(t.U16(at + 16), e.width);
    EXPECT_EQ(t.U16(at + 18), e.height);
    for (std::size_t i = 20; i < 32; ++i) EXPECT_EQ(t.U8(at + i), 0u) << "byte " << i;
    // The maximum length is stored twice, here and at byte 38, and both copies must agree with the
    // table.
    EXPECT_EQ(t.U16(at + 32), e.maxLength);
    EXPECT_EQ(t.U8(at + 34), 8u);
    EXPECT_EQ(t.U8(at + 35), e.date ? 2u : 0u);
    EXPECT_EQ(t.U16(at + 36), e.date ? 2u : 0u);
    EXPECT_EQ(t.U16(at + 38), e.maxLength);
    EXPECT_EQ(t.U16(at + 40), 1u);
    EXPECT_EQ(t.U8(at + 42), 0u);
    // An input record holds no text, so its length is fixed.
    return at + 43;
  }
  EXPECT_EQ(t.U16(at + 2), e.id);
  EXPECT_EQ(t.U16(at + 4), e.flags);
  EXPECT_EQ(t.U16(at + 6), e.key);
  EXPECT_EQ(t.U16(at + 8), e.column);
  EXPECT_EQ(t.U16(at + 10), e.row);
  EXPECT_EQ(t.U16(at + 12), e.width);
  EXPECT_EQ(t.U16(at + 14), e.height);
  EXPECT_EQ(t.U32(at + 16), 0u);
  std::string text = t.Text(at + 20);
  // The comparison is made in UTF-8 to suit the table, but the step to the next record uses the
  // stored Mazovia text, whose byte count can be smaller. For the dialog record that is 20 + 21 +
  // 1 = 42 bytes, so the first item begins at 8 + 42 = 50.
  EXPECT_EQ(torvel::codepage::MazoviaToUtf8(text), e.text);
  return at + 20 + text.size() + 1;
}

// Both lengths leave out what precedes the counted part: 605 - 4 = 601 for the bytes after the
// first field, and 605 - 8 = 597 for those after the eight-byte header.
TEST(DialogTemplateTest, HeaderCountsTheBytesAndTheItems) {
  Bytes t(OptionsDialogTemplate.data());
  EXPECT_EQ(OptionsDialogTemplate.size(), 605u);
  EXPECT_EQ(t.U32(0), 601u);
  EXPECT_EQ(t.U16(4), 597u);
  EXPECT_EQ(t.U16(6), 16u);
}

TEST(DialogTemplateTest, EveryRecordMatchesTheDialogTables) {
  Bytes t(OptionsDialogTemplate.data());
  // The records start right after the header. Each start is known only from the end of the record
  // before, so one wrong text length makes the later records fail as well; the first failure
  // reported is the one to look at.
  std::size_t at = CheckRecord(t, 8, kDialog, "dialog record");
  for (int n = 0; n < 16; ++n) at = CheckRecord(t, at, kItems[n], "item " + std::to_string(n + 1));
  EXPECT_EQ(at, 605u);  // the records fill the template exactly
}

TEST(DialogTemplateTest, PolishTextsAreStoredInMazovia) {
  Bytes t(OptionsDialogTemplate.data());
  // The second offset adds up the records before item 5: the dialog's 42 bytes, then label 32,
  // input 43, label 32 and input 43. The item starts at 200 and its text at 220.
  struct Case { std::size_t at; std::string bytes; } cases[] = {
      {8 + 20, "Nasze dane do wysy\x92" "ki"},                        // ł 0x92
      {8 + 42 + 32 + 43 + 32 + 43 + 20, "\x02" "F2\x01 Z magazyn\xA2w \xA6r."},  // ó 0xA2, ź 0xA6
  };
  for (const Case& c : cases) EXPECT_EQ(t.Text(c.at), c.bytes);
  // Item 13, "Ścieżka:": Ś 0x98, ż 0xA7.
  std::string all(reinterpret_cast<const char*>(OptionsDialogTemplate.data()), 605);
  // The literal is split after \x98 because the following "c" is a hexadecimal digit and would be
  // read into the escape.
  EXPECT_NE(all.find("\x02" "F6\x01 \x98" "cie\xA7" "ka:"), std::string::npos);
}

}  // namespace
}  // namespace zolt

// The dialog as the host's user sees it, drawn from the template's bytes: frame, title, every item
// at its place with its marks, inputs holding their texts, selections beside their lines; and the
// host's message markup laid out as lines (tab stops of the layout directive, emphasis).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "export/dialog_template.h"
#include "host/screen/dialog_screen.h"
#include "host/screen/dialog_template_reader.h"
#include "host/screen/screen_text.h"

namespace zolt {
namespace {

using torvel::screen::Mark;

// Each call makes a fresh vector, so a test can change bytes in its own copy while the shared
// template stays as it is for the other tests.
std::vector<unsigned char> TemplateBytes() {
  return {OptionsDialogTemplate.begin(), OptionsDialogTemplate.end()};
}

// The reader is given a start pointer and no length, so the bytes must form a complete template. A
// failed read is recorded with the reader's error text and the function still returns what was
// parsed, because gtest's fatal ASSERT macros cannot be used in a function that returns a value.
torvel::ParsedTemplate Read(const std::vector<unsigned char>& bytes) {
  torvel::ParsedTemplate t;
  std::string error;
  EXPECT_TRUE(torvel::ReadDialogTemplate(bytes.data(), &t, &error)) << error;
  return t;
}

// The view keeps the address of t and no copy, so the parsed template must outlive every drawing
// made from the view. Callers keep it in a local variable or use the view within the same
// expression.
torvel::DialogView SampleView(const torvel::ParsedTemplate& t) {
  torvel::DialogView view;
  view.dialog = &t;
  // Inputs go by position, in template order: the two dates, the symbol, the path. The symbol's
  // literal is split before "D" because D is a hexadecimal digit and would otherwise be read as
  // part of the \xA3 escape.
  view.inputs = {"20240223", "20240229", "\x9C\xA3" "D\xA0-7", "C:\\Dane"};  // ŁÓDŹ-7 in Mazovia
  // These texts are keyed by item id, unlike the inputs. They take the place of the single blank
  // that the template stores for each of the three selection lines.
  view.fieldTexts = {{17166, "1-3"}, {17167, "all"}, {17168, "all but 9"}};
  return view;
}

// Offset of the n-th occurrence of text in the template (n from 0).
std::size_t Find(const std::vector<unsigned char>& bytes, const std::string& text, int n = 0) {
  // Building the string from the iterator range keeps the zero bytes of the template, which a C
  // string would stop at. Offsets in the string therefore equal offsets in the byte vector.
  const std::string all(bytes.begin(), bytes.end());
  std::size_t at = all.find(text);
  while (n-- > 0 && at != std::string::npos) at = all.find(text, at + 1);
  EXPECT_NE(at, std::string::npos) << text;
  return at;
}

// The picture is 15 rows of 55 cells, the size given in the dialog record. Columns and rows count
// from 0 with the frame included, so the title row is 1 corner, 15 dashes, 23 cells of title with
// its blanks, 15 dashes and 1 corner, and the N of the title stands at column 17.
TEST(DialogScreenTest, TheOptionsDialogAsItsUserSeesIt) {
  const auto t = Read(TemplateBytes());
  const std::vector<std::string> expected = {
      "┌─────────────── Nasze dane do wysyłki ───────────────┐",
      "│                                                     │",
      "│  Okres Od:[20240223     ]Okres Do:[20240229     ]   │",
      "│                                                     │",
      "│  F2 Z magazynów źr.  1-3                            │",
      "│  F3 Z grup towarow.  all                            │",
      "│  F4 Z kategorii      all but 9                      │",
      "│                                                     │",
      "│  F5 Nasz symbol:    [ŁÓDŹ-7                       ] │",
      "│                                                     │",
      "│  F6 Ścieżka:        [C:\\Dane                      ] │",
      "│                                                     │",
      "│         F12 OK             ESC Anuluj               │",
      "│                                                     │",
      "└─────────────────────────────────────────────────────┘",
  };
  const torvel::screen::Grid grid = torvel::DrawDialog(SampleView(t));
  EXPECT_EQ(grid.Rows(), expected);

  // The marks: hotkey letters, the 0x02 stretches of the key lines, the 0x05 ones of the buttons.
  EXPECT_EQ(grid.At(9, 2).mark, Mark::kHotkey);  // O of "Od"
  // The label starts at column 3 and "Okres" fills cells 3 to 7, so cell 8 is the blank before the
  // hotkey. The tildes take no cell, which is why the O lands on 9.
  EXPECT_EQ(grid.At(8, 2).mark, Mark::kPlain);
  EXPECT_EQ(grid.At(33, 2).mark, Mark::kHotkey);  // D of "Do"
  // On each of these rows the key name fills cells 3 and 4, and cell 5 is the blank behind the
  // closing 0x01. The check at 5 catches a stretch that runs on too far.
  for (int row : {4, 5, 6, 8, 10}) {
    EXPECT_EQ(grid.At(3, row).mark, Mark::kEmphasis) << row;
    EXPECT_EQ(grid.At(4, row).mark, Mark::kEmphasis) << row;
    EXPECT_EQ(grid.At(5, row).mark, Mark::kPlain) << row;
  }
  // The button texts start at columns 10 and 29, and their three-letter key names are the whole
  // marked stretch.
  for (int column : {10, 11, 12, 29, 30, 31}) EXPECT_EQ(grid.At(column, 12).mark, Mark::kKeyStretch);
  EXPECT_EQ(grid.At(13, 12).mark, Mark::kPlain);

  // The text screen carries the marks as terminal attributes.
  const std::string text = torvel::DialogScreenText(SampleView(t));
  // The escape codes are the usual terminal ones: 4 underlines the hotkey, 1 makes emphasis bold,
  // 7 reverses the button keys, and 0 ends each of them before the next plain character.
  EXPECT_NE(text.find("Okres \x1b[4mO\x1b[0md:[20240223"), std::string::npos) << text;
  EXPECT_NE(text.find("\x1b[1mF2\x1b[0m Z magazynów"), std::string::npos) << text;
  EXPECT_NE(text.find("\x1b[7mF12\x1b[0m OK"), std::string::npos) << text;
}

// An input without focus shows the start of its text, and one with focus shows the end. The 46
// characters here become 28 plus an ellipsis in the first state; in the second, an ellipsis, the
// last 27 characters and a blank again fill the 29 cells.
TEST(DialogScreenTest, InputsShowWhatFitsTheirWidth) {
  const auto t = Read(TemplateBytes());
  torvel::DialogView view = SampleView(t);
  view.inputs[3] = std::string(40, 'a') + "KONIEC";  // longer than the path input's 29 cells
  // The lambda holds the view by reference and draws anew on each call, so a change of focus shows
  // in the next call. Row 10 is the line of the path input.
  auto row = [&] { return torvel::DrawDialog(view).Rows()[10]; };
  EXPECT_EQ(row(), "│  F6 Ścieżka:        [" + std::string(28, 'a') + "…] │");
  view.focus = 3;  // typing: the end shows, and a cell for the cursor after it
  EXPECT_EQ(row(), "│  F6 Ścieżka:        […" + std::string(21, 'a') + "KONIEC ] │");
  int column = 0, line = 0;
  ASSERT_TRUE(torvel::DialogCursor(view, &column, &line));
  // The input's cells run from 23 to 51, the opening bracket being at 22. With overlong text the
  // cursor sits on the last cell, 51.
  EXPECT_EQ(column, 23 + 28);
  EXPECT_EQ(line, 10);
  view.focus = 2;
  ASSERT_TRUE(torvel::DialogCursor(view, &column, &line));
  // The symbol is held as six Mazovia bytes, one for each letter, so the cursor moves by letters
  // shown; the UTF-8 form of the same text would be longer.
  EXPECT_EQ(column, 23 + 6);  // after ŁÓDŹ-7
  EXPECT_EQ(line, 8);
}

// One wrong byte of the template shows on the screen, at the cell it concerns.
TEST(DialogScreenTest, AWrongByteShows) {
  // In a record with text, the column is at byte 8, the row at byte 10 and the text at byte 20,
  // hence the steps of 12 and 10 back from a found text. An input line has no text to look for, so
  // it is found by its leading words and its id, 0x411C or 16668; its width is at byte 16.
  // Narrowing 29 to 20 moves the closing bracket to 23 + 20 = 43. In the unclosed stretch the
  // former 0x01 becomes a visible blank, so the r of "grup" moves from column 9 to 10 and is still
  // emphasised.
  struct Case {
    const char* what;
    std::function<void(std::vector<unsigned char>&)> change;
    int column, row;
    const char* glyph;
    Mark mark;
  } cases[] = {
      {"a letter of the title", [](auto& b) { b[Find(b, "Nasze")] = 'W'; }, 17, 0, "W", Mark::kPlain},
      {"the first label's column", [](auto& b) { b[Find(b, "Okres ~O~d:") - 12] = 4; }, 4, 2, "O",
       Mark::kPlain},
      {"the first label's row", [](auto& b) { b[Find(b, "Okres ~O~d:") - 10] = 3; }, 3, 3, "O",
       Mark::kPlain},
      {"a hotkey tilde", [](auto& b) { b[Find(b, "~O~") + 2] = 'x'; }, 9, 2, "O", Mark::kHotkey},
      {"a 0x02 that should be 0x05", [](auto& b) { b[Find(b, "\x02" "F2")] = 0x05; }, 3, 4, "F",
       Mark::kKeyStretch},
      {"a stretch never closed", [](auto& b) { b[Find(b, "F3\x01") + 2] = ' '; }, 10, 5, "r",
       Mark::kEmphasis},
      {"the symbol input's width", [](auto& b) { b[Find(b, std::string("\x05\x00\x26\x00\x05\x00\x1C\x41", 8)) + 16] = 20; },
       43, 8, "]", Mark::kPlain},
      {"the OK button's column", [](auto& b) { b[Find(b, "\x05" "F12") - 12] = 11; }, 11, 12, "F",
       Mark::kKeyStretch},
  };
  for (const Case& c : cases) {
    // The bytes are taken anew for each case, so that one change does not carry over into the
    // next.
    auto bytes = TemplateBytes();
    c.change(bytes);
    const auto t = Read(bytes);
    const torvel::screen::Grid grid = torvel::DrawDialog(SampleView(t));
    EXPECT_EQ(grid.At(c.column, c.row).glyph, c.glyph) << c.what;
    EXPECT_EQ(grid.At(c.column, c.row).mark, c.mark) << c.what;
    // The whole screen must differ as well, compared with one drawn from the unchanged template.
    // The temporary template behind that second view lives until the end of the full expression,
    // long enough for the drawing.
    EXPECT_NE(torvel::DialogScreenText(SampleView(t)),
              torvel::DialogScreenText(SampleView(Read(TemplateBytes()))))
        << c.what;
  }
}

std::string Line(const torvel::screen::CellRow& row) { return torvel::screen::RowText(row); }

// An "l" stop is the column where the next segment begins; a "p" stop is the column before which
// it ends. In the summary row the path's 17 cells are already past stop 3, so the tab goes on to
// 70: 39 blanks and the 14 cells of the count end in column 69. With right stops 25 and 40, "k4"
// gets 19 blanks before "1536", then 11 before "brak". The directive itself takes no cell.
TEST(MessageLayoutTest, TabStopsOfTheLayoutDirective) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"summary row: path, then the count right-aligned before column 70",
       "EXPORT:\n\x01tl3p70\x01\x02" "C:\\E\\ODBIORCY.TXT\x01\t     7 pozycji",
       {"EXPORT:", "C:\\E\\ODBIORCY.TXT" + std::string(70 - 17 - 14, ' ') + "     7 pozycji"}},
      {"left stops at 18 and 33", "\x01tl18l33\x01TABELA\tWE WTYCZCE\tW PROGRAMIE",
       {"TABELA" + std::string(12, ' ') + "WE WTYCZCE" + std::string(5, ' ') + "W PROGRAMIE"}},
      {"right stops at 25 and 40", "\x01tp25p40\x01k4\t1536\tbrak",
       {"k4" + std::string(19, ' ') + "1536" + std::string(11, ' ') + "brak"}},
      {"a segment past its stop: one blank", "\x01tl3\x01" "ABCDEF\tX", {"ABCDEF X"}},
      {"no directive: every 8th column", "A\tB", {"A       B"}},
      {"a lone 0x01 opens nothing", "A\x01" "B", {"AB"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> got;
    for (const auto& row : torvel::screen::MessageLines(c.text)) got.push_back(Line(row));
    // Whole vectors are compared, so a missing or extra line fails too.
    EXPECT_EQ(got, c.lines) << c.what;
  }
}

// The same byte 0x01 encloses the directive and closes the emphasis opened by 0x02; which one it
// does depends on what came before it.
TEST(MessageLayoutTest, EmphasisIsMarkedUntilItsClosingByte) {
  const auto lines = torvel::screen::MessageLines("\x01tl3p70\x01\x02" "AB\x01" "C");
  // Fatal checks come first because the lines below index the row and its cells.
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(Line(lines[0]), "ABC");
  EXPECT_EQ(lines[0][0].mark, Mark::kEmphasis);
  EXPECT_EQ(lines[0][1].mark, Mark::kEmphasis);
  EXPECT_EQ(lines[0][2].mark, Mark::kPlain);
  EXPECT_EQ(Line(torvel::screen::MessageLines("\x86\x91")[0]), "ąę");  // Mazovia shown in UTF-8
}

}  // namespace
}  // namespace zolt

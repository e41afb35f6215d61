// Host texts as character cells, for the text screen of a dialog and the boxes of the terminal
// front end. A cell holds one character (UTF-8) and how the host marks it.
//
// Dialog texts mark a hotkey letter with two tildes ("Okres ~O~d:") and a stretch with 0x02 or
// 0x05 ... 0x01. Message texts carry layout directives (0x01 ... 0x01) and emphasis
// (0x02 ... 0x01). A directive "t" followed by stops such as "l3p70" sets the line's tab stops:
// l N a left-aligned column starting at N, p N a right-aligned one ending before column N; each tab
// moves on to the first stop that the text so far leaves room for.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace torvel::screen {

enum class Mark : uint8_t {
  kPlain,
  kHotkey,     // ~X~
  kEmphasis,   // 0x02 ... 0x01
  kKeyStretch  // 0x05 ... 0x01
};

struct Cell {
  std::string glyph = " ";
  Mark mark = Mark::kPlain;
};
using CellRow = std::vector<Cell>;

CellRow PlainCells(std::string_view utf8);

// A dialog text (Mazovia) as the host shows it: the marks taken out of the text and kept on
// the cells they mark.
CellRow DialogText(std::string_view mazovia);

// A message text (Mazovia) as lines of cells: tabs placed at the directive's stops (at every 8th
// column when a line has none), emphasis marked, other markup taken out.
std::vector<CellRow> MessageLines(std::string_view mazovia);

// A rectangle of cells; writing outside it is cut off.
class Grid {
 public:
  Grid(int width, int height);
  int Width() const { return width_; }
  int Height() const { return height_; }
  void Put(int column, int row, const CellRow& cells);
  void Set(int column, int row, const std::string& glyph, Mark mark = Mark::kPlain);
  const Cell& At(int column, int row) const { return cells_[row * width_ + column]; }
  // Each row in UTF-8, as wide as the grid.
  std::vector<std::string> Rows() const;
  // One row with the marks as terminal attributes (ANSI SGR): a hotkey letter underlined (4), a
  // 0x02 stretch bold (1), a 0x05 stretch reversed (7), each run ended by 0.
  std::string RowWithAttributes(int row) const;

 private:
  int width_, height_;
  std::vector<Cell> cells_;
};

std::string RowText(const CellRow& row);

}  // namespace torvel::screen

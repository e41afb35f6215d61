// Host texts as character cells, with their markup read (see screen_text.h).
#include "host/screen/screen_text.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "contract/text_markup.h"
#include "host/screen/codepage.h"

namespace torvel::screen {
namespace {

using zolt::kMarkupEmphasis;
using zolt::kMarkupKeyStretch;
using zolt::kMarkupLayout;
constexpr int kDefaultTabWidth = 8;

Cell MazoviaCell(char c, Mark mark) {
  return {codepage::MazoviaToUtf8(std::string_view(&c, 1)), mark};
}

// A dialog text's characters with the marks they carry.
std::vector<std::pair<char, Mark>> ReadDialogMarks(std::string_view mazovia) {
  std::vector<std::pair<char, Mark>> out;
  // Hotkey and stretch are tracked apart: between tildes the hotkey mark wins, and after the
  // second tilde the stretch that was open goes on. Stretches don't nest, so one 0x01 ends
  // whichever is open.
  Mark stretch = Mark::kPlain;
  bool hotkey = false;
  for (char c : mazovia) {
    if (c == '~') hotkey = !hotkey;
    else if (c == kMarkupEmphasis) stretch = Mark::kEmphasis;
    else if (c == kMarkupKeyStretch) stretch = Mark::kKeyStretch;
    else if (c == kMarkupLayout) stretch = Mark::kPlain;
    else out.push_back({c, hotkey ? Mark::kHotkey : stretch});
  }
  return out;
}

struct Stop {
  bool right;
  int column;
};

// Reads "tl3p70" as a left stop at 3 and a right stop at 70. A directive that doesn't start with
// "t" gives no stops.
std::vector<Stop> ReadStops(std::string_view directive) {
  std::vector<Stop> stops;
  if (directive.empty() || directive[0] != 't') return stops;
  std::size_t i = 1;
  while (i < directive.size()) {
    char kind = directive[i++];
    int column = 0;
    bool digits = false;
    while (i < directive.size() && directive[i] >= '0' && directive[i] <= '9') {
      // The cap holds at every digit, so a long run of digits can't overflow the int.
      column = std::min(column * 10 + (directive[i++] - '0'), 1000);
      digits = true;
    }
    if ((kind == 'l' || kind == 'p') && digits) stops.push_back({kind == 'p', column});
  }
  return stops;
}

// Joins the stretches between tabs into one line; segments must hold at least one. With stops l3
// and p70, segments of 1, 2 and 3 cells start at columns 0, 3 and 67, the last one filling up to
// column 69.
CellRow PlaceSegments(const std::vector<CellRow>& segments, const std::vector<Stop>& stops) {
  CellRow line = segments[0];
  std::size_t nextStop = 0;
  for (std::size_t s = 1; s < segments.size(); ++s) {
    const int used = int(line.size()), length = int(segments[s].size());
    int start = -1;
    if (stops.empty()) {
      // Moves on even from an exact multiple: 3 cells used give column 8, 8 used give 16.
      start = (used / kDefaultTabWidth + 1) * kDefaultTabWidth;
    } else {
      // Each stop is tried once per line: one passed over because its segment didn't fit isn't
      // offered to a later, shorter segment.
      for (; nextStop < stops.size() && start < 0; ++nextStop) {
        int at = stops[nextStop].right ? stops[nextStop].column - length : stops[nextStop].column;
        // Requires a blank between the texts, except that an empty line may start at column 0. A
        // right stop too near for its segment gives a negative column and fails here too.
        if (at > used || (at == used && used == 0)) start = at;
      }
      if (start < 0) start = used + 1;  // no stop left that fits: one blank
    }
    line.resize(start);
    line.insert(line.end(), segments[s].begin(), segments[s].end());
  }
  return line;
}

}  // namespace

CellRow PlainCells(std::string_view utf8) {
  CellRow row;
  for (std::size_t i = 0; i < utf8.size();) {
    std::size_t n = 1;
    unsigned char lead = static_cast<unsigned char>(utf8[i]);
    if (lead >= 0xF0) n = 4;
    else if (lead >= 0xE0) n = 3;
    else if (lead >= 0xC0) n = 2;
    // A sequence cut short at the end of the text becomes a shorter last cell instead of being
    // read past the end.
    n = std::min(n, utf8.size() - i);
    row.push_back({std::string(utf8.substr(i, n)), Mark::kPlain});
    i += n;
  }
  return row;
}

CellRow DialogText(std::string_view mazovia) {
  CellRow row;
  for (const auto& [c, mark] : ReadDialogMarks(mazovia)) row.push_back(MazoviaCell(c, mark));
  return row;
}

std::vector<CellRow> MessageLines(std::string_view mazovia) {
  std::vector<CellRow> lines;
  std::size_t begin = 0;
  // An empty text still gives one empty line, and a final newline gives an empty line after it.
  while (begin <= mazovia.size()) {
    std::size_t end = mazovia.find('\n', begin);
    if (end == std::string_view::npos) end = mazovia.size();
    std::string_view text = mazovia.substr(begin, end - begin);
    std::vector<CellRow> segments(1);
    std::vector<Stop> stops;
    Mark mark = Mark::kPlain;
    for (std::size_t i = 0; i < text.size(); ++i) {
      char c = text[i];
      if (c == kMarkupEmphasis || c == kMarkupKeyStretch) {
        mark = Mark::kEmphasis;
      } else if (c == kMarkupLayout) {
        // 0x01 both ends emphasis and opens a directive, so the open mark decides which is meant.
        if (mark != Mark::kPlain) {
          mark = Mark::kPlain;
          continue;
        }
        std::size_t close = text.find(kMarkupLayout, i + 1);
        if (close == std::string_view::npos) continue;  // a lone 0x01 opens nothing
        std::vector<Stop> read = ReadStops(text.substr(i + 1, close - i - 1));
        // The last directive with stops counts for the whole line, even for tabs before it, as
        // placing waits until the line is read.
        if (!read.empty()) stops = read;
        i = close;
      } else if (c == '\t') {
        segments.emplace_back();
      } else if (static_cast<unsigned char>(c) >= 0x20) {
        // Without the cast, Mazovia letters from 0x80 up would be negative where char is signed,
        // and be dropped.
        segments.back().push_back(MazoviaCell(c, mark));
      }
    }
    lines.push_back(PlaceSegments(segments, stops));
    if (end == mazovia.size()) break;
    begin = end + 1;
  }
  return lines;
}

Grid::Grid(int width, int height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), cells_(width_ * height_) {}

void Grid::Set(int column, int row, const std::string& glyph, Mark mark) {
  if (column < 0 || row < 0 || column >= width_ || row >= height_) return;
  cells_[row * width_ + column] = {glyph, mark};
}

// Clipping is per cell: five cells put at column -2 still show their last three.
void Grid::Put(int column, int row, const CellRow& cells) {
  for (std::size_t i = 0; i < cells.size(); ++i)
    Set(column + int(i), row, cells[i].glyph, cells[i].mark);
}

std::vector<std::string> Grid::Rows() const {
  std::vector<std::string> rows;
  for (int r = 0; r < height_; ++r) {
    std::string line;
    for (int c = 0; c < width_; ++c) line += At(c, r).glyph;
    rows.push_back(line);
  }
  return rows;
}

std::string Grid::RowWithAttributes(int row) const {
  std::string line;
  Mark current = Mark::kPlain;
  for (int c = 0; c < width_; ++c) {
    const Cell& cell = At(c, row);
    if (cell.mark != current) {
      // Terminal attributes add up, so the old one is reset before the next is set.
      if (current != Mark::kPlain) line += "\x1b[0m";
      if (cell.mark == Mark::kHotkey) line += "\x1b[4m";
      if (cell.mark == Mark::kEmphasis) line += "\x1b[1m";
      if (cell.mark == Mark::kKeyStretch) line += "\x1b[7m";
      current = cell.mark;
    }
    line += cell.glyph;
  }
  if (current != Mark::kPlain) line += "\x1b[0m";
  return line;
}

std::string RowText(const CellRow& row) {
  std::string text;
  for (const Cell& c : row) text += c.glyph;
  return text;
}

}  // namespace torvel::screen

// A dialog drawn from its template as a screen of character cells (see dialog_screen.h).
#include "host/screen/dialog_screen.h"

#include <algorithm>

#include "host/screen/codepage.h"

namespace torvel {
namespace {

using screen::CellRow;
using screen::Grid;
using screen::Mark;

// The title goes over the finished top edge, centred: 6 cells in a width of 20 start at column 7.
// One too long is cut to w - 2 cells from column 1, so both corners stay.
void DrawFrame(Grid* g, const std::string& titleMazovia) {
  const int w = g->Width(), h = g->Height();
  if (w < 2 || h < 2) return;
  for (int c = 1; c < w - 1; ++c) g->Set(c, 0, "─"), g->Set(c, h - 1, "─");
  for (int r = 1; r < h - 1; ++r) g->Set(0, r, "│"), g->Set(w - 1, r, "│");
  g->Set(0, 0, "┌"), g->Set(w - 1, 0, "┐"), g->Set(0, h - 1, "└"), g->Set(w - 1, h - 1, "┘");
  CellRow title = screen::PlainCells(" " + codepage::MazoviaToUtf8(titleMazovia) + " ");
  int start = std::max(1, (w - int(title.size())) / 2);
  if (int(title.size()) > w - 2) title.resize(std::max(0, w - 2));
  g->Put(start, 0, title);
}

// What an input shows in its width: the start of its text, or with the cursor in it the end,
// an ellipsis standing for what does not fit.
CellRow InputCells(const std::string& mazovia, int width, bool focused) {
  CellRow text;
  // Mazovia has one byte per character, so each byte makes one cell and DialogCursor can count
  // bytes as columns.
  for (char c : mazovia) text.push_back({codepage::MazoviaToUtf8(std::string_view(&c, 1)), Mark::kPlain});
  const int room = focused ? width - 1 : width;  // the cursor needs a cell after the text
  // Width 10 and 14 characters: with the cursor, room is 9, so an ellipsis and the last 8 are
  // kept; without it, the first 9 and an ellipsis.
  if (int(text.size()) > room && room > 1) {
    if (focused) {
      text.erase(text.begin(), text.end() - (room - 1));
      text.insert(text.begin(), {"…", Mark::kPlain});
    } else {
      text.resize(room - 1);
      text.push_back({"…", Mark::kPlain});
    }
  }
  // Pads a short text, so that the cells fill exactly the space between the brackets.
  text.resize(std::max(width, 0));
  return text;
}

}  // namespace

screen::Grid DrawDialog(const DialogView& view) {
  const ParsedTemplate& t = *view.dialog;
  Grid g(t.width, t.height);
  DrawFrame(&g, t.title);
  // Counts inputs only, as view.inputs and view.focus do; DialogCursor must count the same way.
  std::size_t input = 0;
  for (const TemplateItem& item : t.items) {
    if (item.kind == kInputKind) {
      const std::string text = input < view.inputs.size() ? view.inputs[input] : std::string();
      const bool focused = int(input) == view.focus;
      // The brackets stand outside the input's width: column 10 and width 5 put them at 9 and 15.
      g.Set(item.column - 1, item.row, "[");
      g.Put(item.column, item.row, InputCells(text, item.width, focused));
      g.Set(item.column + item.width, item.row, "]");
      ++input;
      continue;
    }
    auto shown = view.fieldTexts.find(item.id);
    if (item.kind == kFieldKind && shown != view.fieldTexts.end()) {
      CellRow cells = screen::PlainCells(shown->second);
      // A field of width 0 is not cut, since width - 1 would be negative.
      if (int(cells.size()) > item.width && item.width > 0) {
        cells.resize(item.width - 1);
        cells.push_back({"…", Mark::kPlain});
      }
      g.Put(item.column, item.row, cells);
      continue;
    }
    g.Put(item.column, item.row, screen::DialogText(item.text));
  }
  return g;
}

bool DialogCursor(const DialogView& view, int* column, int* row) {
  int input = 0;
  for (const TemplateItem& item : view.dialog->items) {
    if (item.kind != kInputKind) continue;
    if (input == view.focus) {
      // The cursor follows the text but stops at the last cell, the one InputCells keeps free:
      // with width 10, 4 characters give column + 4 and 14 give column + 9.
      const int length = input < int(view.inputs.size()) ? int(view.inputs[input].size()) : 0;
      *column = item.column + std::min(length, std::max(item.width - 1, 0));
      *row = item.row;
      return true;
    }
    ++input;
  }
  return false;
}

std::string DialogScreenText(const DialogView& view) {
  const screen::Grid grid = DrawDialog(view);
  std::string text;
  for (int r = 0; r < grid.Height(); ++r) text += grid.RowWithAttributes(r) + "\n";
  return text;
}

}  // namespace torvel

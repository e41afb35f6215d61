// The terminal front end of the native build, on ncurses with wide characters (see terminal.h).
#include "host/screen/terminal.h"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cwchar>
#include <string_view>

#include <unistd.h>

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include "contract/keys.h"
#include "host/screen/codepage.h"

namespace torvel::terminal {
namespace {

struct Terminal {
  bool interactive = false;
  FILE* tty = nullptr;
  SCREEN* screen = nullptr;
  bool up = false;     // curses owns the terminal now
  bool inDialog = false;
  std::string savedLocale;
} g_term;

// Takes the terminal; the first time, starts curses on /dev/tty.
void Up() {
  if (g_term.up) return;
  const char* locale = std::setlocale(LC_CTYPE, nullptr);
  g_term.savedLocale = locale ? locale : "C";
  std::setlocale(LC_CTYPE, "");  // the terminal's own character set for curses
  if (!g_term.screen) {
    g_term.screen = newterm(nullptr, g_term.tty, g_term.tty);
    if (!g_term.screen) {
      std::fflush(stdout);
      std::fputs("TORVEL: --interactive: curses cannot use this terminal (TERM)\n", stderr);
      std::exit(2);
    }
    set_term(g_term.screen);
    cbreak();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    set_escdelay(25);
  } else {
    reset_prog_mode();
  }
  g_term.up = true;
}

void Down() {
  if (!g_term.up) return;
  clear();
  refresh();
  endwin();
  std::setlocale(LC_CTYPE, g_term.savedLocale.c_str());
  g_term.up = false;
}

attr_t AttributeOf(screen::Mark mark) {
  switch (mark) {
    case screen::Mark::kHotkey: return A_UNDERLINE | A_BOLD;
    case screen::Mark::kEmphasis: return A_BOLD;
    case screen::Mark::kKeyStretch: return A_BOLD | A_REVERSE;
    default: return A_NORMAL;
  }
}

void PutCell(int y, int x, const screen::Cell& cell) {
  attrset(AttributeOf(cell.mark));
  mvaddstr(y, x, cell.glyph.c_str());
  attrset(A_NORMAL);
}

void PutText(int y, int x, const std::string& utf8, attr_t attr = A_NORMAL) {
  attrset(attr);
  mvaddstr(y, x, utf8.c_str());
  attrset(A_NORMAL);
}

// A framed box of inner size width x height at the centre of the screen, cleared; returns the
// top left inner cell.
void DrawBox(int width, int height, const std::string& title, int* top, int* left) {
  *top = std::max(0, (LINES - height - 2) / 2) + 1;
  *left = std::max(0, (COLS - width - 2) / 2) + 1;
  for (int r = -1; r <= height; ++r)
    for (int c = -1; c <= width; ++c) {
      const char* glyph = " ";
      if (r == -1 || r == height) glyph = c == -1 ? (r == -1 ? "┌" : "└") : c == width ? (r == -1 ? "┐" : "┘") : "─";
      else if (c == -1 || c == width) glyph = "│";
      mvaddstr(*top + r, *left + c, glyph);
    }
  if (!title.empty()) PutText(*top - 1, *left + 1, " " + title + " ", A_BOLD);
}

int CellsOf(const std::string& utf8) { return int(screen::PlainCells(utf8).size()); }

std::string Utf8Of(wint_t c) {
  std::string out;
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6)), out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12)), out += char(0x80 | ((c >> 6) & 0x3F)), out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18)), out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F)), out += char(0x80 | (c & 0x3F));
  }
  return out;
}

// A function key's PC keyboard code: its scan code in the high byte.
uint16_t FunctionKeyCode(int n) { return uint16_t((n <= 10 ? 0x3A + n : 0x7A + n) << 8); }

// The exit code of zolt-host when its user breaks it off with Ctrl-C (docs/reference-host.md).
constexpr int kInterruptedExit = 130;

// Ctrl-C while curses holds the terminal: the terminal is given back as it was, then the process
// ends with its own exit code (curses' own handler would end it with 1, the code of another case).
extern "C" void OnInterrupt(int) {
  if (g_term.up) endwin();
  _exit(kInterruptedExit);
}

// One character typed in the terminal's character set, from its first byte: the rest of its
// bytes follow at once. A fresh conversion state for every character, so that a byte the
// character set does not know is refused on its own and every later key still counts.
Key ReadCharacter(int first) {
  std::mbstate_t state{};
  wchar_t wide = 0;
  char byte = char(first);
  std::size_t got = std::mbrtowc(&wide, &byte, 1, &state);
  for (int more = 0; got == std::size_t(-2) && more < MB_LEN_MAX; ++more) {
    wtimeout(stdscr, 50);
    const int next = wgetch(stdscr);
    wtimeout(stdscr, -1);
    if (next == ERR || next > 0xFF) break;
    byte = char(next);
    got = std::mbrtowc(&wide, &byte, 1, &state);
  }
  Key key;
  if (got == std::size_t(-1) || got == std::size_t(-2)) {
    key.kind = KeyKind::kRefused;
    // Short enough for the help line's place (78 cells).
    key.why = "That key is no character of this terminal's set: Polish letters need UTF-8";
    return key;
  }
  if (wide < 0x20) return key;  // a control key without a meaning here
  const std::string utf8 = Utf8Of(wint_t(wide));
  std::string mazovia, bad;
  if (codepage::Utf8ToMazovia(utf8, &mazovia, &bad) && mazovia.size() == 1)
    return {KeyKind::kCharacter, 0, mazovia[0], {}};
  key.kind = KeyKind::kRefused;
  key.why = "'" + utf8 + "' is a character the host cannot hold";
  return key;
}

Key ReadKey() {
  const int c = wgetch(stdscr);
  Key key;
  if (c == ERR) return {KeyKind::kHostKey, zolt::kKeyEsc, 0, {}};  // the terminal is gone: as Esc, so every loop ends
  if (c >= KEY_MIN) {
    for (int n = 1; n <= 12; ++n)
      if (c == KEY_F(n)) return {KeyKind::kHostKey, FunctionKeyCode(n), 0, {}};
    switch (c) {
      case KEY_BTAB: case KEY_UP: case KEY_LEFT: key.kind = KeyKind::kPrevious; break;
      case KEY_DOWN: case KEY_RIGHT: key.kind = KeyKind::kNext; break;
      case KEY_BACKSPACE: case KEY_DC: key.kind = KeyKind::kBackspace; break;
      case KEY_ENTER: key.kind = KeyKind::kEnter; break;
      default: break;  // KEY_RESIZE among them: the caller draws again
    }
    return key;
  }
  switch (c) {
    case '\t': key.kind = KeyKind::kNext; return key;
    case '\n': case '\r': key.kind = KeyKind::kEnter; return key;
    case 27: return {KeyKind::kHostKey, zolt::kKeyEsc, 0, {}};
    case 8: case 127: key.kind = KeyKind::kBackspace; return key;
    default: break;
  }
  return ReadCharacter(c);
}

std::string FieldText(const std::vector<EventField>& fields, const char* name, bool* found) {
  for (const auto& f : fields)
    if (!f.isNumber && std::string(f.name) == name) {
      *found = true;
      return f.text;
    }
  *found = false;
  return {};
}

int64_t FieldNumber(const std::vector<EventField>& fields, const char* name) {
  for (const auto& f : fields)
    if (f.isNumber && std::string(f.name) == name) return f.number;
  return 0;
}

}  // namespace

bool Configure(bool interactive, std::string* error) {
  Finish();
  g_term = Terminal{};
  if (!interactive) return true;
  g_term.tty = std::fopen("/dev/tty", "r+");
  if (!g_term.tty) {
    *error = "--interactive: this process has no terminal (/dev/tty) to show the dialog on";
    return false;
  }
  g_term.interactive = true;
  // Before curses starts: it puts its own handler only where none is set.
  std::signal(SIGINT, OnInterrupt);
  return true;
}

bool Interactive() { return g_term.interactive; }

void Finish() {
  Down();
  if (g_term.screen) delscreen(g_term.screen);
  if (g_term.tty) std::fclose(g_term.tty);
  g_term.screen = nullptr;
  g_term.tty = nullptr;
}

Key ShowAndRead(const screen::Grid& grid, int column, int row, const std::string& help) {
  Up();
  g_term.inDialog = true;
  erase();
  // The dialog, a blank line and the help line under it; a smaller terminal would clip it.
  const int width = std::max(grid.Width(), CellsOf(help)), height = grid.Height() + 2;
  if (COLS < width || LINES < height) {
    curs_set(0);
    const std::string said = "This terminal is " + std::to_string(COLS) + "x" +
                             std::to_string(LINES) + "; the dialog needs at least " +
                             std::to_string(width) + "x" + std::to_string(height) +
                             " (columns x lines). Enlarge it, or press Esc to cancel.";
    mvaddstr(0, 0, said.c_str());  // curses wraps it at the terminal's width
    refresh();
    const Key key = ReadKey();
    if (key.kind == KeyKind::kHostKey && key.hostKey == zolt::kKeyEsc) return key;
    return {};  // nothing the user cannot see takes effect; the caller draws again
  }
  const int top = std::max(0, (LINES - grid.Height() - 2) / 2);
  const int left = std::max(0, (COLS - grid.Width()) / 2);
  for (int r = 0; r < grid.Height(); ++r)
    for (int c = 0; c < grid.Width(); ++c) PutCell(top + r, left + c, grid.At(c, r));
  PutText(top + grid.Height() + 1, std::max(0, (COLS - CellsOf(help)) / 2), help);
  clearok(stdscr, TRUE);  // whatever else wrote to the terminal is painted over
  if (column >= 0) {
    curs_set(1);
    move(top + row, left + column);
  } else {
    curs_set(0);
  }
  refresh();
  return ReadKey();
}

void EndDialog() {
  g_term.inDialog = false;
  Down();
}

bool Pick(const std::string& title, std::vector<PickEntry>* entries) {
  Up();
  std::vector<PickEntry> working = *entries;
  const std::string help = "Space: toggle  Enter/F12: keep  Esc: leave";
  const int shown = std::max(1, std::min<int>(int(working.size()), LINES - 8));
  const int width = std::max({CellsOf(title) + 4, CellsOf(help) + 2, 16});
  int at = 0, first = 0;
  for (;;) {
    int top = 0, left = 0;
    DrawBox(width, shown + 2, title, &top, &left);
    if (working.empty()) PutText(top, left + 1, "(none in the data set)");
    if (at < first) first = at;
    if (at >= first + shown) first = at - shown + 1;
    for (int i = 0; i < shown && first + i < int(working.size()); ++i) {
      const PickEntry& e = working[first + i];
      std::string line = std::string(e.chosen ? "[x] " : "[ ] ") + std::to_string(e.number);
      PutText(top + i, left + 1, line, first + i == at ? A_REVERSE : A_NORMAL);
    }
    PutText(top + shown + 1, left + 1, help);
    curs_set(0);
    refresh();
    Key key = ReadKey();
    if (key.kind == KeyKind::kNext && at + 1 < int(working.size())) ++at;
    else if (key.kind == KeyKind::kPrevious && at > 0) --at;
    else if (key.kind == KeyKind::kCharacter && key.mazovia == ' ' && !working.empty())
      working[at].chosen = !working[at].chosen;
    else if (key.kind == KeyKind::kEnter || (key.kind == KeyKind::kHostKey && key.hostKey == zolt::kKeyF12)) {
      *entries = working;
      break;
    } else if (key.kind == KeyKind::kHostKey && key.hostKey == zolt::kKeyEsc) {
      if (!g_term.inDialog) Down();
      return false;
    }
  }
  if (!g_term.inDialog) Down();
  return true;
}

void ShowEvent(const char* kind, const std::vector<EventField>& fields) {
  if (!g_term.interactive) return;
  const std::string k = kind;
  if (k != "notice" && k != "message" && k != "alert") return;
  bool hasTitle = false, hasText = false;
  std::string title = codepage::MazoviaToUtf8(FieldText(fields, "title", &hasTitle));
  if (k == "notice") title = "Notice " + std::to_string(FieldNumber(fields, "number"));
  const std::vector<screen::CellRow> lines = screen::MessageLines(FieldText(fields, "text", &hasText));
  const std::string footer = k == "notice" ? "[x] do not show again    Enter: OK" : "Enter: OK";
  int width = std::max(CellsOf(title) + 4, CellsOf(footer));
  for (const auto& line : lines) width = std::max(width, int(line.size()));
  width += 2;
  const int height = int(lines.size()) + 2;
  const bool wasUp = g_term.up;
  Up();
  for (;;) {
    int top = 0, left = 0;
    DrawBox(width, height, title, &top, &left);
    for (std::size_t r = 0; r < lines.size(); ++r)
      for (std::size_t c = 0; c < lines[r].size(); ++c)
        PutCell(top + int(r), left + 1 + int(c), lines[r][c]);
    PutText(top + height - 1, left + width - CellsOf(footer) - 1, footer);
    curs_set(0);
    refresh();
    Key key = ReadKey();
    if (key.kind == KeyKind::kEnter || (key.kind == KeyKind::kHostKey && key.hostKey == zolt::kKeyEsc)) break;
  }
  if (!wasUp || !g_term.inDialog) Down();
}

}  // namespace torvel::terminal

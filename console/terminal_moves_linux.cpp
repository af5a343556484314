#include "console/terminal_moves_linux.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace console {
namespace {

void AppendNumber(AppendBuffer& out, int value) {
  std::array<char, 12> digits;
  std::size_t first = digits.size();
  do {
    digits[--first] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  out.Append({digits.data() + first, digits.size() - first});
}

// CUP, with the column left out when it is the first.
void AppendCursorPosition(AppendBuffer& out, Coord target) {
  out.Append("\x1B[");
  AppendNumber(out, target.row + 1);
  if (target.column != 0) {
    out.Append(";");
    AppendNumber(out, target.column + 1);
  }
  out.Append("H");
}

// The cheapest move every such terminal understands: CR, or CR LF to the
// next row, for the first column of a known row; CUP for the rest.
void MoveWithPositioning(TerminalCursor& cursor, Coord target, AppendBuffer& out) {
  if (cursor.RowKnown() && target.column == 0 &&
      (target.row == cursor.row() || target.row == cursor.row() + 1)) {
    out.Append(target.row == cursor.row() ? "\r" : "\r\n");
  } else {
    AppendCursorPosition(out, target);
  }
  cursor.Place(target);
}

// Home, then erase the visible screen.
void EraseWithPositioning(TerminalCursor& cursor, const Window&, AppendBuffer& out) {
  out.Append("\x1B[H\x1B[2J");
  cursor.Place({.column = 0, .row = 0});
}

// Where an erase would blank the cells in the terminal's default colours:
// every cell written with a blank, from home, the line wrap taking each row
// on to the next (the last cell holds its wrap, so nothing scrolls); then home.
void EraseWithBlanks(TerminalCursor& cursor, const Window& screen, AppendBuffer& out) {
  static constexpr std::string_view kBlanks =
      "                                                                ";
  out.Append("\x1B[H");
  // At most 65535 by 65535 cells (struct winsize): a std::size_t holds them.
  const int columns = screen.right - screen.left + 1;
  const int rows = screen.bottom - screen.top + 1;
  for (std::size_t cells = static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
       cells > 0;) {
    const std::size_t piece = std::min(cells, kBlanks.size());
    out.Append(kBlanks.substr(0, piece));
    cells -= piece;
  }
  out.Append("\x1B[H");
  cursor.Place({.column = 0, .row = 0});
}

// CR, LF and BS only. A move right overwrites with blanks; a move up cannot be
// made, and the cursor is taken to be on the target row all the same.
void MoveOnDumbTerminal(TerminalCursor& cursor, Coord target, AppendBuffer& out) {
  // A CR, the way from an unknown column and the short way back to the first,
  // and each row down start at the first column.
  int column = 0;
  if (cursor.row() < target.row) {
    for (int row = cursor.row(); row < target.row; ++row) {
      out.Append("\r\n");
    }
  } else if (cursor.ColumnKnown() && (cursor.column() == 0 || target.column != 0)) {
    column = cursor.column();
  } else {
    out.Append("\r");
  }
  for (; column > target.column; --column) {
    out.Append("\b");
  }
  for (; column < target.column; ++column) {
    out.Append(" ");
  }
  cursor.Place(target);
}

// Such a terminal has no erase: the screen keeps what it shows.
void KeepDumbScreen(TerminalCursor&, const Window&, AppendBuffer&) {}

constexpr MoveStyle kPositioning{
    .start = TerminalCursor(), .move = MoveWithPositioning, .erase_screen = EraseWithPositioning};
constexpr MoveStyle kPositioningWithoutColourErase{
    .start = TerminalCursor(), .move = MoveWithPositioning, .erase_screen = EraseWithBlanks};

// Without cursor addressing the terminal's cursor is taken to stand where the
// window's top-left will be: at the start of the line after the prompt.
constexpr MoveStyle kDumb{.start = TerminalCursor::At({.column = 0, .row = 0}),
                          .move = MoveOnDumbTerminal,
                          .erase_screen = KeepDumbScreen};

}  // namespace

bool ErasesInCurrentColours(const char* term) {
  if (term == nullptr) return true;
  const std::string_view name = term;
  // "screen", and "screen-256color", "screen.xterm-256color", "screen-s" and
  // the like, against "screen-bce", "screen-256color-bce-s".
  const bool screen =
      name == "screen" || name.starts_with("screen-") || name.starts_with("screen.");
  return !screen || name.find("-bce") != std::string_view::npos;
}

const MoveStyle& MoveStyleFor(const char* term) {
  if (term != nullptr && std::strcmp(term, "dumb") == 0) return kDumb;
  return ErasesInCurrentColours(term) ? kPositioning : kPositioningWithoutColourErase;
}

}  // namespace console

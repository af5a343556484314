#pragma once
// The terminal's own cursor as far as it is known, and the ways of moving it
// and of blanking the screen: ECMA-48 cursor positioning, with the screen's
// erase or, on a terminal whose erase ignores the current colours, with
// blanks; and CR, LF, BS and blanks alone on a terminal that cannot place its
// cursor (TERM=dumb).

#include "console/append_buffer_linux.h"
#include "console/screen.h"

namespace console {

// Where the terminal's own cursor stands, which can differ from the writer's:
// the terminal holds the wrap after its last column until the next character,
// and the tty turns LF into CR LF. Before the first move nothing is known;
// once text reaches the last column only the row is.
class TerminalCursor {
 public:
  constexpr TerminalCursor() = default;
  static constexpr TerminalCursor At(Coord cell) {
    TerminalCursor cursor;
    cursor.Place(cell);
    return cursor;
  }

  constexpr void Place(Coord cell) {
    cell_ = cell;
    known_ = Known::kCell;
  }
  // Nothing is known any more. The last row stays as the best guess of a
  // terminal that cannot be asked to place its cursor.
  constexpr void Forget() { known_ = Known::kNothing; }
  // `cells` cells written from a known cell on a row of `columns`.
  void Advance(int cells, int columns) {
    cell_.column += cells;
    if (cell_.column >= columns) {
      known_ = Known::kRow;
    }
  }

  bool IsAt(Coord cell) const { return known_ == Known::kCell && cell_ == cell; }
  bool RowKnown() const { return known_ != Known::kNothing; }
  bool ColumnKnown() const { return known_ == Known::kCell; }
  // Meaningful only while known (the row: see Forget).
  int row() const { return cell_.row; }
  int column() const { return cell_.column; }

 private:
  enum class Known : unsigned char { kNothing, kRow, kCell };

  Coord cell_;
  Known known_ = Known::kNothing;
};

// How a terminal's cursor is moved and its screen erased.
struct MoveStyle {
  // Where the terminal's cursor is taken to stand at start-up.
  TerminalCursor start;
  // Appends what takes the cursor to `target`, which it then is at.
  void (*move)(TerminalCursor& cursor, Coord target, AppendBuffer& out);
  // Appends what blanks the visible screen, `screen` its cells, in the
  // current colours, where the terminal can; the scrollback stays.
  void (*erase_screen)(TerminalCursor& cursor, const Window& screen, AppendBuffer& out);
};

// The style for a terminal of type `term` (null when TERM is unset).
const MoveStyle& MoveStyleFor(const char* term);

// Whether a terminal of type `term` erases in the current background colour
// (terminfo's bce). Only GNU screen's types, but those named "-bce", do not.
bool ErasesInCurrentColours(const char* term);

}  // namespace console

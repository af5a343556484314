#pragma once
// The console writer: start-up, clear, one transfer and shut-down, written once
// over the screen interface. It keeps the window and the text attribute read at
// start-up; the cursor lives in the screen and is read and set by each transfer.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/screen.h"

namespace console {

class ConsoleWriter {
 public:
  // Starts the screen and records its window and text attribute, once. When
  // they can't be read the window is the buffer's single top-left cell and the
  // attribute 0.
  void StartUp(Screen& screen);
  // Every cell of the window blank in the text attribute, row by row from the
  // top; then the cursor at the window's top-left cell.
  void Clear();
  // Shows the bytes at the cursor: BEL does nothing, BS moves left unless at
  // the left column, LF moves down keeping the column, CR moves to the left
  // column, and every other byte is one cell. The cursor wraps at once past the
  // right column and the window scrolls while the cursor is below its bottom.
  void Transfer(std::string_view bytes);
  // Restores what the screen's start-up changed. Safe inside a signal handler
  // when the screen's ShutDown is.
  void ShutDown();

 private:
  std::size_t CellRunLength(std::string_view bytes, Coord cursor) const;
  void Act(Coord& cursor, unsigned char control) const;
  void WrapAndScroll(Coord& cursor);

  Screen* screen_ = nullptr;
  Window window_;
  std::uint8_t attribute_ = 0;
};

}  // namespace console

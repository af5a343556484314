/*
 * Keeps the cells row after row in one vector, so that what was drawn can be read back. Drawing,
 * scrolling and reading all reach a cell through CellAt, which throws for a position outside the
 * buffer. The window passed to a call decides which cells are filled or scrolled; the stored one
 * only serves ReadInfo.
 */
#include "console/screen_memory.h"

#include <cstddef>
#include <stdexcept>

namespace console {

MemoryScreen::MemoryScreen(int columns, int rows, Window window, std::uint8_t attribute, Cell fill)
    : columns_(columns),
      rows_(rows),
      window_(window),
      attribute_(attribute),
      cursor_{.column = window.left, .row = window.top},
      cells_(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), fill) {}

bool MemoryScreen::ReadInfo(Window& window, std::uint8_t& attribute) {
  if (!info_readable_) {
    return false;
  }
  window = window_;
  attribute = attribute_;
  return true;
}

void MemoryScreen::WriteCells(Coord first, std::string_view bytes, std::uint8_t attribute) {
  int column = first.column;
  for (const char byte : bytes) {
    // Nothing clips to the window: a run too long for it goes on into the cells to its right, and
    // throws at the buffer's edge with the earlier bytes already stored.
    CellAt(column++, first.row) = {.character = byte, .attribute = attribute};
  }
}

void MemoryScreen::FillWindow(const Window& window, std::uint8_t attribute) {
  for (int row = window.top; row <= window.bottom; ++row) {
    FillRow(row, window.left, window.right, attribute);
  }
}

void MemoryScreen::FillRow(int row, int left, int right, std::uint8_t attribute) {
  for (int column = left; column <= right; ++column) {
    CellAt(column, row) = {.character = ' ', .attribute = attribute};
  }
}

void MemoryScreen::ScrollUp(const Window& window, std::uint8_t attribute) {
  // From the top down, each row is copied before it is overwritten; upwards, the bottom row would
  // spread over the whole window. A one-row window skips the loop and is only blanked.
  for (int row = window.top; row < window.bottom; ++row) {
    for (int column = window.left; column <= window.right; ++column) {
      CellAt(column, row) = CellAt(column, row + 1);
    }
  }
  FillRow(window.bottom, window.left, window.right, attribute);
}

const MemoryScreen::Cell& MemoryScreen::At(int column, int row) const {
  return const_cast<MemoryScreen*>(this)->CellAt(column, row);
}

std::string MemoryScreen::Text(int row, int left, int right) const {
  std::string text;
  for (int column = left; column <= right; ++column) {
    text += At(column, row).character;
  }
  return text;
}

// Every access checks the buffer's bounds: a writer that strays outside fails
// the test instead of corrupting it.
MemoryScreen::Cell& MemoryScreen::CellAt(int column, int row) {
  if (column < 0 || column >= columns_ || row < 0 || row >= rows_) {
    throw std::out_of_range("cell outside the screen buffer");
  }
  // With 80 columns, column 5 of row 2 is cell 2 * 80 + 5 = 165.
  return cells_[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) +
                static_cast<std::size_t>(column)];
}

}  // namespace console

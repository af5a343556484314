#pragma once
// A screen held in memory: a buffer of cells (a character and an attribute
// each) larger than or equal to the window, and a cursor. For tests of the
// console writer.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen.h"

namespace console {

class MemoryScreen final : public Screen {
 public:
  struct Cell {
    char character = ' ';
    std::uint8_t attribute = 0;
  };

  // A buffer of `columns` x `rows` cells, every one holding `fill`, with the
  // window inside it and the cursor at the window's top-left cell.
  MemoryScreen(int columns, int rows, Window window, std::uint8_t attribute, Cell fill);

  // ReadInfo fails from now on.
  void FailReadInfo() { info_readable_ = false; }

  void StartUp() override { started_ = true; }
  bool ReadInfo(Window& window, std::uint8_t& attribute) override;
  void ShutDown() override { shut_down_ = true; }
  void BeginUpdate(Update) override {}
  void EndUpdate(Update) override {}
  Coord GetCursor() override { return cursor_; }
  void SetCursor(Coord cursor) override { cursor_ = cursor; }
  void WriteCells(Coord first, std::string_view bytes, std::uint8_t attribute) override;
  void FillWindow(const Window& window, std::uint8_t attribute) override;
  void ScrollUp(const Window& window, std::uint8_t attribute) override;

  const Cell& At(int column, int row) const;
  // The characters of columns left..right of the row.
  std::string Text(int row, int left, int right) const;
  bool started() const { return started_; }
  bool shut_down() const { return shut_down_; }

 private:
  Cell& CellAt(int column, int row);
  void FillRow(int row, int left, int right, std::uint8_t attribute);

  int columns_;
  int rows_;
  Window window_;
  std::uint8_t attribute_;
  bool info_readable_ = true;
  bool started_ = false;
  bool shut_down_ = false;
  Coord cursor_;
  std::vector<Cell> cells_;
};

}  // namespace console

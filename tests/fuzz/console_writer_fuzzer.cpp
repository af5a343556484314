// The console writer on an in-memory screen with any window inside a larger
// buffer and any transfers: it never writes outside the window, every window
// cell carries the text attribute, and the cursor stays inside the window.
//
// Input: eight header bytes (window width and height, its left and top
// offsets, the margins right of and below it, the attribute, flags), then the
// transfers, each a length byte followed by that many bytes.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "console/console_writer.h"
#include "console/screen_memory.h"

namespace {

constexpr std::size_t kHeaderSize = 8;
constexpr std::uint8_t kReadInfoFails = 1;
constexpr char kOutsideCharacter = '#';

struct Layout {
  int columns;
  int rows;
  console::Window window;  // as the screen reports it
  std::uint8_t attribute;
  bool read_info_fails;
};

Layout Decode(const std::uint8_t* header) {
  const int width = 1 + header[0] % 100;
  const int height = 1 + header[1] % 40;
  const int left = header[2] % 8;
  const int top = header[3] % 8;
  return {
      .columns = left + width + header[4] % 4,
      .rows = top + height + header[5] % 4,
      .window = {.left = left, .top = top, .right = left + width - 1, .bottom = top + height - 1},
      .attribute = header[6],
      .read_info_fails = (header[7] & kReadInfoFails) != 0};
}

[[noreturn]] void Fail(const char* what, int column, int row) {
  (void)std::fprintf(stderr, "%s at column %d, row %d\n", what, column, row);
  std::abort();
}

bool Inside(const console::Window& window, int column, int row) {
  return column >= window.left && column <= window.right && row >= window.top &&
         row <= window.bottom;
}

void CheckCells(const console::MemoryScreen& screen, const Layout& layout,
                const console::Window& window, std::uint8_t attribute,
                console::MemoryScreen::Cell outside) {
  for (int row = 0; row < layout.rows; ++row) {
    for (int column = 0; column < layout.columns; ++column) {
      const console::MemoryScreen::Cell& cell = screen.At(column, row);
      if (Inside(window, column, row)) {
        if (cell.attribute != attribute) Fail("window cell without the attribute", column, row);
      } else if (cell.character != outside.character || cell.attribute != outside.attribute) {
        Fail("cell outside the window written", column, row);
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kHeaderSize) return 0;
  const Layout layout = Decode(data);
  data += kHeaderSize;
  size -= kHeaderSize;

  // A screen whose information can't be read is written in its top-left cell
  // alone, with attribute 0.
  const console::Window window = layout.read_info_fails ? console::Window{} : layout.window;
  const std::uint8_t attribute = layout.read_info_fails ? 0 : layout.attribute;
  // An attribute the writer never uses marks the cells it must leave alone.
  const console::MemoryScreen::Cell outside = {
      .character = kOutsideCharacter, .attribute = static_cast<std::uint8_t>(attribute ^ 0x80)};

  console::MemoryScreen screen(layout.columns, layout.rows, layout.window, layout.attribute,
                               outside);
  if (layout.read_info_fails) screen.FailReadInfo();
  console::ConsoleWriter writer;
  writer.StartUp(screen);
  // The window and attribute recorded show in what the clear touches.
  writer.Clear();
  CheckCells(screen, layout, window, attribute, outside);

  while (size > 0) {
    const std::size_t length = data[0] < size - 1 ? data[0] : size - 1;
    writer.Transfer(std::string_view(reinterpret_cast<const char*>(data + 1), length));
    data += 1 + length;
    size -= 1 + length;
    const console::Coord cursor = screen.GetCursor();
    if (!Inside(window, cursor.column, cursor.row)) {
      Fail("cursor outside the window", cursor.column, cursor.row);
    }
    CheckCells(screen, layout, window, attribute, outside);
  }
  writer.ShutDown();
  return 0;
}

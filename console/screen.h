#pragma once
// The small screen interface the console writer talks to. One backend per
// platform (a Linux terminal, the Win32 console) and an in-memory one for tests.

#include <cstdint>
#include <string_view>

namespace console {

// A cell in screen-buffer coordinates, counted from 0.
struct Coord {
  int column = 0;
  int row = 0;
  friend bool operator==(const Coord&, const Coord&) = default;
};

// The console window: inclusive bounds in screen-buffer cells.
struct Window {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  friend bool operator==(const Window&, const Window&) = default;
};

// The operations a screen update may bracket; a backend may need to know which
// (the Win32 console switches its output code page around transfers only).
enum class Update { kClear, kTransfer };

class Screen {
 public:
  // Console start-up: saves what shut-down restores and prepares the console.
  virtual void StartUp() = 0;
  // The window and the text attribute (low 8 bits) at start-up; false when
  // they can't be read.
  virtual bool ReadInfo(Window& window, std::uint8_t& attribute) = 0;
  // Console shut-down: restores what start-up saved.
  virtual void ShutDown() = 0;

  virtual void BeginUpdate(Update update) = 0;
  virtual void EndUpdate(Update update) = 0;

  virtual Coord GetCursor() = 0;
  virtual void SetCursor(Coord cursor) = 0;
  // Each byte as one character, with the attribute, in the cells of one row
  // from `first` to the right. A run ends at the window's right column, or is
  // a single byte when `first` already lies beyond it.
  virtual void WriteCells(Coord first, std::string_view bytes, std::uint8_t attribute) = 0;
  // Every cell of the window blank with the attribute, row by row from the top.
  virtual void FillWindow(const Window& window, std::uint8_t attribute) = 0;
  // Rows 2..last of the window move up one row within its columns; the last
  // row becomes blanks with the attribute.
  virtual void ScrollUp(const Window& window, std::uint8_t attribute) = 0;

 protected:
  ~Screen() = default;
};

// This platform's screen of standard output.
Screen& PlatformScreen();

}  // namespace console

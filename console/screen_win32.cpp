// The screen of standard output on the Win32 console.
//
// Every operation fetches the standard output handle anew and ignores what
// the console call returns: when standard output is not a console the calls
// simply fail, and nothing reaches the file or pipe behind the handle.

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/screen.h"

namespace console {
namespace {

HANDLE Output() { return GetStdHandle(STD_OUTPUT_HANDLE); }

COORD ToCoord(int column, int row) {
  return COORD{static_cast<SHORT>(column), static_cast<SHORT>(row)};
}

// Ctrl+C reaches the input as a key (processed input is off); Ctrl+Break and
// closing the console are left to the system's default action.
BOOL WINAPI DeclineControlEvent(DWORD /*event*/) { return FALSE; }

class Win32Screen final : public Screen {
 public:
  void StartUp() override {
    saved_output_code_page_ = GetConsoleOutputCP();
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD input_mode = 0;
    GetConsoleMode(input, &input_mode);
    SetConsoleMode(input, input_mode & ~static_cast<DWORD>(ENABLE_PROCESSED_INPUT));
    SetConsoleCtrlHandler(DeclineControlEvent, TRUE);
  }

  bool ReadInfo(Window& window, std::uint8_t& attribute) override {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(Output(), &info)) return false;
    window = {.left = info.srWindow.Left,
              .top = info.srWindow.Top,
              .right = info.srWindow.Right,
              .bottom = info.srWindow.Bottom};
    // Only the colours: the higher bits are grid lines and reverse video.
    attribute = static_cast<std::uint8_t>(info.wAttributes & 0xFF);
    return true;
  }

  void ShutDown() override { SetConsoleOutputCP(saved_output_code_page_); }

  // The console turns each byte into a character by its output code page, so
  // a transfer runs under the system's ANSI code page: the report's bytes
  // show as what they mean there, whatever the console was set to.
  void BeginUpdate(Update update) override {
    if (update != Update::kTransfer) return;
    transfer_saved_code_page_ = GetConsoleOutputCP();
    SetConsoleOutputCP(GetACP());
  }

  void EndUpdate(Update update) override {
    if (update != Update::kTransfer) return;
    SetConsoleOutputCP(transfer_saved_code_page_);
  }

  Coord GetCursor() override {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(Output(), &info);
    return {.column = info.dwCursorPosition.X, .row = info.dwCursorPosition.Y};
  }

  void SetCursor(Coord cursor) override {
    SetConsoleCursorPosition(Output(), ToCoord(cursor.column, cursor.row));
  }

  // The characters of the run in one call; the attributes in calls of up to
  // a block of cells each.
  void WriteCells(Coord first, std::string_view bytes, std::uint8_t attribute) override {
    DWORD written = 0;
    WriteConsoleOutputCharacterA(Output(), bytes.data(), static_cast<DWORD>(bytes.size()),
                                 ToCoord(first.column, first.row), &written);
    std::array<WORD, kAttributeBlock> attributes;
    attributes.fill(attribute);
    for (std::size_t done = 0; done < bytes.size(); done += kAttributeBlock) {
      const std::size_t count = std::min(bytes.size() - done, kAttributeBlock);
      WriteConsoleOutputAttribute(Output(), attributes.data(), static_cast<DWORD>(count),
                                  ToCoord(first.column + static_cast<int>(done), first.row),
                                  &written);
    }
  }

  void FillWindow(const Window& window, std::uint8_t attribute) override {
    for (int row = window.top; row <= window.bottom; ++row) {
      FillRow(row, window.left, window.right, attribute);
    }
  }

  // Rows 2..last move up one row, clipped to the window so nothing outside
  // it changes; the console fills the row they vacate, the bottom one, with
  // the blank. A one-row window has nothing to move: its row is blanked.
  void ScrollUp(const Window& window, std::uint8_t attribute) override {
    if (window.top == window.bottom) {
      FillRow(window.top, window.left, window.right, attribute);
      return;
    }
    const SMALL_RECT moved{.Left = static_cast<SHORT>(window.left),
                           .Top = static_cast<SHORT>(window.top + 1),
                           .Right = static_cast<SHORT>(window.right),
                           .Bottom = static_cast<SHORT>(window.bottom)};
    const SMALL_RECT clip{.Left = static_cast<SHORT>(window.left),
                          .Top = static_cast<SHORT>(window.top),
                          .Right = static_cast<SHORT>(window.right),
                          .Bottom = static_cast<SHORT>(window.bottom)};
    CHAR_INFO blank{};
    blank.Char.AsciiChar = ' ';
    blank.Attributes = attribute;
    ScrollConsoleScreenBufferA(Output(), &moved, &clip, ToCoord(window.left, window.top), &blank);
  }

 private:
  static constexpr std::size_t kAttributeBlock = 128;

  void FillRow(int row, int left, int right, std::uint8_t attribute) {
    const COORD start = ToCoord(left, row);
    const auto length = static_cast<DWORD>(right - left + 1);
    DWORD written = 0;
    FillConsoleOutputAttribute(Output(), attribute, length, start, &written);
    FillConsoleOutputCharacterA(Output(), ' ', length, start, &written);
  }

  UINT saved_output_code_page_ = 0;
  UINT transfer_saved_code_page_ = 0;
};

constinit Win32Screen screen;

}  // namespace

Screen& PlatformScreen() { return screen; }

}  // namespace console

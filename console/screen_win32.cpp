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

// The output code page against control events. The system runs the control
// handler on a thread of its own, and ends the process as soon as the handler
// declines, wherever the main thread then is. So the handler puts the
// start-up code page back itself, and from then on no transfer switches it.
// Each switch of the main thread is bracketed by this state word, so that no
// SetConsoleOutputCP of the main thread can land after the handler's: a
// handler that finds a switch under way waits for it to return first.
enum CodePageState : LONG {
  kIdle,           // no switch under way
  kSwitching,      // the main thread is inside SetConsoleOutputCP
  kEventAwaiting,  // ... and a handler is waiting for it to come out
  kEventCame,      // no switch any more: the handler sets the code page
};

constinit volatile LONG code_page_state = kIdle;
constinit UINT start_up_code_page = 0;

// The main thread's switch: none once an event has come.
void SwitchOutputCodePage(UINT code_page) {
  if (InterlockedCompareExchange(&code_page_state, kSwitching, kIdle) != kIdle) return;
  SetConsoleOutputCP(code_page);
  if (InterlockedCompareExchange(&code_page_state, kIdle, kSwitching) != kSwitching) {
    // A handler waits on this switch.
    InterlockedExchange(&code_page_state, kEventCame);
  }
}

// Ctrl+C reaches the input as a key (processed input is off); Ctrl+Break,
// closing the console and a generated event are declined, and the system's
// default action ends the process. Every handler that runs (each event has a
// thread of its own) returns only with the start-up code page in place.
BOOL WINAPI RestoreCodePageAndDecline(DWORD /*event*/) {
  for (;;) {
    const LONG state = InterlockedCompareExchange(&code_page_state, kEventCame, kIdle);
    if (state == kIdle || state == kEventCame) break;
    // A switch under way: its end hands over, unless it has just ended.
    if (state == kSwitching &&
        InterlockedCompareExchange(&code_page_state, kEventAwaiting, kSwitching) != kSwitching) {
      continue;
    }
    // Gives up the processor, to a main thread of lower priority too.
    Sleep(1);
  }
  SetConsoleOutputCP(start_up_code_page);
  return FALSE;
}

// The processed-input bit belongs to a console input only: a standard input
// that is a screen buffer (CONOUT$ opened for reading too) has its
// processed-output bit there, which stays as it is.
void ClearProcessedInput() {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  CONSOLE_SCREEN_BUFFER_INFO screen_buffer{};
  if (!GetConsoleMode(input, &mode) || GetConsoleScreenBufferInfo(input, &screen_buffer)) return;
  SetConsoleMode(input, mode & ~static_cast<DWORD>(ENABLE_PROCESSED_INPUT));
}

class Win32Screen final : public Screen {
 public:
  void StartUp() override {
    start_up_code_page = GetConsoleOutputCP();
    ClearProcessedInput();
    SetConsoleCtrlHandler(RestoreCodePageAndDecline, TRUE);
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

  // The same code page as a handler sets, so the two never disagree.
  void ShutDown() override { SetConsoleOutputCP(start_up_code_page); }

  // The console turns each byte into a character by its output code page, so
  // a transfer runs under the system's ANSI code page: the report's bytes
  // show as what they mean there, whatever the console was set to.
  void BeginUpdate(Update update) override {
    if (update != Update::kTransfer) return;
    transfer_saved_code_page_ = GetConsoleOutputCP();
    SwitchOutputCodePage(GetACP());
  }

  void EndUpdate(Update update) override {
    if (update != Update::kTransfer) return;
    SwitchOutputCodePage(transfer_saved_code_page_);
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

  UINT transfer_saved_code_page_ = 0;
};

constinit Win32Screen screen;

}  // namespace

Screen& PlatformScreen() { return screen; }

}  // namespace console

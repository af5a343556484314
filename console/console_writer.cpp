#include "console/console_writer.h"

#include <cstddef>

#include "console/byte_runs.h"

namespace console {
namespace {

constexpr unsigned char kBell = 7;
constexpr unsigned char kBackspace = 8;
constexpr unsigned char kLineFeed = 10;
constexpr unsigned char kCarriageReturn = 13;
// Every byte from here up fills a cell.
constexpr unsigned char kAboveCursorControls = kCarriageReturn + 1;

// The bytes that act on the cursor instead of filling a cell.
bool IsCursorControl(char byte) {
  switch (static_cast<unsigned char>(byte)) {
    case kBell:
    case kBackspace:
    case kLineFeed:
    case kCarriageReturn:
      return true;
    default:
      return false;
  }
}

}  // namespace

void ConsoleWriter::StartUp(Screen& screen) {
  screen_ = &screen;
  screen.StartUp();
  if (!screen.ReadInfo(window_, attribute_)) {
    window_ = Window{};
    attribute_ = 0;
  }
}

void ConsoleWriter::Clear() {
  screen_->BeginUpdate(Update::kClear);
  screen_->FillWindow(window_, attribute_);
  screen_->SetCursor({.column = window_.left, .row = window_.top});
  screen_->EndUpdate(Update::kClear);
}

// The bytes go to the screen in runs: all the cell bytes up to the next
// cursor control or the window's right column at once. Within a run the cursor
// neither wraps nor scrolls, so a run leaves the screen as its bytes taken one
// by one would.
void ConsoleWriter::Transfer(std::string_view bytes) {
  screen_->BeginUpdate(Update::kTransfer);
  Coord cursor = screen_->GetCursor();
  while (!bytes.empty()) {
    if (IsCursorControl(bytes.front())) {
      Act(cursor, static_cast<unsigned char>(bytes.front()));
      bytes.remove_prefix(1);
    } else {
      const std::size_t length = CellRunLength(bytes, cursor);
      screen_->WriteCells(cursor, bytes.substr(0, length), attribute_);
      cursor.column += static_cast<int>(length);
      bytes.remove_prefix(length);
    }
    WrapAndScroll(cursor);
  }
  screen_->SetCursor(cursor);
  screen_->EndUpdate(Update::kTransfer);
}

void ConsoleWriter::ShutDown() {
  if (screen_ != nullptr) {
    screen_->ShutDown();
  }
}

// `bytes` opens with a cell byte. Below the window the window scrolls after
// every byte, and a cursor beyond the right column wraps after it: one byte
// alone then.
std::size_t ConsoleWriter::CellRunLength(std::string_view bytes, Coord cursor) const {
  std::size_t room = 1;
  if (cursor.row <= window_.bottom && cursor.column < window_.right) {
    room = static_cast<std::size_t>(window_.right - cursor.column) + 1;
  }
  const std::size_t limit = room < bytes.size() ? room : bytes.size();
  std::size_t length = 1;
  for (;;) {
    length += LengthAtLeast({bytes.data() + length, limit - length}, kAboveCursorControls);
    // A low byte that is no cursor control (TAB, NUL) fills a cell too.
    if (length == limit || IsCursorControl(bytes[length])) {
      return length;
    }
    ++length;
  }
}

void ConsoleWriter::Act(Coord& cursor, unsigned char control) const {
  switch (control) {
    case kBackspace:
      if (cursor.column > window_.left) {
        --cursor.column;
      }
      break;
    case kLineFeed:
      ++cursor.row;
      break;
    case kCarriageReturn:
      cursor.column = window_.left;
      break;
    default:  // BEL: nothing
      break;
  }
}

// After every byte: the wrap comes at once, before any CR or LF that follows.
void ConsoleWriter::WrapAndScroll(Coord& cursor) {
  if (cursor.column > window_.right) {
    cursor.column = window_.left;
    ++cursor.row;
  }
  while (cursor.row > window_.bottom) {
    screen_->ScrollUp(window_, attribute_);
    --cursor.row;
  }
}

}  // namespace console

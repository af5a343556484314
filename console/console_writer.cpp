#include "console/console_writer.h"

namespace console {
namespace {

constexpr unsigned char kBell = 7;
constexpr unsigned char kBackspace = 8;
constexpr unsigned char kLineFeed = 10;
constexpr unsigned char kCarriageReturn = 13;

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
  for (int row = window_.top; row <= window_.bottom; ++row) {
    screen_->FillRow(row, window_.left, window_.right, attribute_);
  }
  screen_->SetCursor({.column = window_.left, .row = window_.top});
  screen_->EndUpdate(Update::kClear);
}

void ConsoleWriter::Transfer(std::string_view bytes) {
  screen_->BeginUpdate(Update::kTransfer);
  Coord cursor = screen_->GetCursor();
  for (char byte : bytes) {
    Advance(cursor, static_cast<unsigned char>(byte));
  }
  screen_->SetCursor(cursor);
  screen_->EndUpdate(Update::kTransfer);
}

void ConsoleWriter::ShutDown() {
  if (screen_ != nullptr) {
    screen_->ShutDown();
  }
}

void ConsoleWriter::Advance(Coord& cursor, unsigned char byte) {
  switch (byte) {
    case kBell:
      break;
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
    default:
      screen_->WriteCell(cursor, static_cast<char>(byte), attribute_);
      ++cursor.column;
      break;
  }
  // The wrap comes at once, before any CR or LF that follows.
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

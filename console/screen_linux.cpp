// The console of standard output on Linux. On a terminal the window is the
// terminal's visible screen, cells are written in the terminal's own colours,
// and each screen update is collected and goes out at its end, in one write(2)
// unless it outgrows the append buffer; the terminal's real cursor is tracked
// so that only the moves that are needed are sent, and an update that a stop
// and a continue of the process interrupted is sent again from its place. A
// standard output that is no terminal gets nothing at all. Either way Ctrl+C
// and its kin reach the input as keys during the run.

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "console/append_buffer_linux.h"
#include "console/byte_runs.h"
#include "console/input_mode_linux.h"
#include "console/screen.h"
#include "console/terminal_charset_linux.h"
#include "console/terminal_moves_linux.h"
#include "runtime/signals_linux.h"

namespace console {
namespace {

// A terminal that reports no size counts as this one.
constexpr int kDefaultColumns = 80;
constexpr int kDefaultRows = 24;
// The attribute the writer is given. It is never sent: every cell shows in
// the terminal's current colours.
constexpr std::uint8_t kTerminalColours = 0x07;

class TerminalScreen final : public Screen {
 public:
  void StartUp() override;
  bool ReadInfo(Window& window, std::uint8_t& attribute) override;
  void ShutDown() override { RestoreInputMode(); }

  void BeginUpdate(Update) override;
  void EndUpdate(Update) override;

  Coord GetCursor() override { return cursor_; }
  void SetCursor(Coord cursor) override { cursor_ = cursor; }
  void WriteCells(Coord first, std::string_view bytes, std::uint8_t attribute) override;
  // The window is the whole screen (ReadInfo).
  void FillWindow(const Window& window, std::uint8_t) override {
    moves_->erase_screen(terminal_cursor_, window, out_);
  }
  void ScrollUp(const Window& window, std::uint8_t attribute) override;

 private:
  void MoveTo(Coord target) {
    if (!terminal_cursor_.IsAt(target)) {
      moves_->move(terminal_cursor_, target, out_);
    }
  }
  bool Rewrite();

  const MoveStyle* moves_ = nullptr;
  int columns_ = kDefaultColumns;
  int rows_ = kDefaultRows;
  CellEncoder encoder_;
  AppendBuffer out_;
  // Where the writer's cursor is, and where the terminal's really is.
  Coord cursor_;
  TerminalCursor terminal_cursor_;
  // The process's continues that terminal_cursor_ has allowed for.
  int times_continued_ = 0;
  // The update under way: which it is, and the terminal's cursor its bytes
  // start from.
  Update update_ = Update::kClear;
  TerminalCursor update_start_;
  Window window_;
};

void TerminalScreen::StartUp() {
  EnterRunInputMode();
  moves_ = &MoveStyleFor(std::getenv("TERM"));
  terminal_cursor_ = moves_->start;
  encoder_.Open(EnvironmentCodeset().text.data());
}

// A stopped job's terminal is the shell's until the job goes on: whatever it
// wrote in between moved the cursor.
void TerminalScreen::BeginUpdate(Update update) {
  if (const int continued = runtime::TimesContinued(); continued != times_continued_) {
    times_continued_ = continued;
    terminal_cursor_.Forget();
  }
  update_ = update;
  update_start_ = terminal_cursor_;
}

// An update that a stop cut short, or that may have reached the terminal only
// after a stop, goes out again, whole, from where it belongs: what the shell
// wrote while the process was stopped took the cursor elsewhere, and the rest
// of the bytes would land there. Bytes that did not all arrive leave the
// cursor anywhere.
void TerminalScreen::EndUpdate(Update) {
  MoveTo(cursor_);
  for (;;) {
    const runtime::WriteEnd end = out_.Flush(times_continued_);
    const int continued = runtime::TimesContinued();
    if (end == runtime::WriteEnd::kFailed) {
      terminal_cursor_.Forget();
      break;
    }
    if (continued == times_continued_) break;
    times_continued_ = continued;
    if (!Rewrite()) break;
  }
  out_.Discard();
}

// Makes the update's bytes again, to be written from wherever the terminal's
// cursor now is; false when that cannot be done. The window's erase is made
// anew; a transfer's bytes are the same after a move to where they started,
// unless they outgrew the buffer (a transfer far longer than a report line,
// which the report never makes): then the rest is lost and the next update
// starts from a known place.
bool TerminalScreen::Rewrite() {
  if (update_ == Update::kClear) {
    out_.Discard();
    terminal_cursor_.Forget();
    FillWindow(window_, kTerminalColours);
    MoveTo(cursor_);
    return true;
  }
  // The move goes after the bytes and is then put before them, in the
  // buffer: at most a CUP's 24 bytes, or on a dumb terminal a CR and a blank
  // for each column.
  const std::size_t longest_move = 24 + static_cast<std::size_t>(update_start_.column());
  if (out_.Spilled() || out_.size() + longest_move > AppendBuffer::kCapacity) {
    terminal_cursor_.Forget();
    return false;
  }
  if (update_start_.ColumnKnown()) {
    const std::size_t update_length = out_.size();
    TerminalCursor unknown = update_start_;
    unknown.Forget();
    moves_->move(unknown, {.column = update_start_.column(), .row = update_start_.row()}, out_);
    out_.MoveToFront(update_length);
  }
  return true;
}

bool TerminalScreen::ReadInfo(Window& window, std::uint8_t& attribute) {
  struct winsize size {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col != 0 && size.ws_row != 0) {
    columns_ = size.ws_col;
    rows_ = size.ws_row;
  }
  window = {.left = 0, .top = 0, .right = columns_ - 1, .bottom = rows_ - 1};
  window_ = window;
  attribute = kTerminalColours;
  return true;
}

// One move to the run's first cell, then its text: printable ASCII as it is,
// in pieces between the bytes that need the encoder.
void TerminalScreen::WriteCells(Coord first, std::string_view bytes, std::uint8_t) {
  MoveTo(first);
  terminal_cursor_.Advance(static_cast<int>(bytes.size()), columns_);
  while (!bytes.empty()) {
    std::size_t taken = 1;
    if (const auto byte = static_cast<unsigned char>(bytes.front()); IsPrintableAscii(byte)) {
      taken = PrintableAsciiLength(bytes);
      out_.Append(bytes.substr(0, taken));
    } else {
      out_.Append(encoder_.Encode(byte));
    }
    bytes.remove_prefix(taken);
  }
}

// A line feed on the bottom row scrolls the whole screen; from the first
// column it keeps the column whether or not the tty adds a CR.
void TerminalScreen::ScrollUp(const Window& window, std::uint8_t) {
  MoveTo({.column = 0, .row = window.bottom});
  out_.Append("\n");
}

// A standard output that is a file, a pipe or nothing: the screen has no
// window, and nothing is sent to it.
class NullScreen final : public Screen {
 public:
  void StartUp() override { EnterRunInputMode(); }
  bool ReadInfo(Window&, std::uint8_t&) override { return false; }
  void ShutDown() override { RestoreInputMode(); }

  void BeginUpdate(Update) override {}
  void EndUpdate(Update) override {}

  Coord GetCursor() override { return cursor_; }
  void SetCursor(Coord cursor) override { cursor_ = cursor; }
  void WriteCells(Coord, std::string_view, std::uint8_t) override {}
  void FillWindow(const Window&, std::uint8_t) override {}
  void ScrollUp(const Window&, std::uint8_t) override {}

 private:
  Coord cursor_;
};

constinit TerminalScreen terminal_screen;
constinit NullScreen null_screen;

}  // namespace

Screen& PlatformScreen() {
  if (isatty(STDOUT_FILENO) != 0) {
    return terminal_screen;
  }
  return null_screen;
}

}  // namespace console

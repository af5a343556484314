// The console of standard output as a Linux terminal. The window is the
// terminal's visible screen; cells are written with ECMA-48 cursor positioning
// in the terminal's own colours, and each screen update goes out in one
// write(2). The terminal's real cursor is tracked so that only the moves that
// are needed are sent: a terminal defers the wrap after its last column, and
// the tty turns LF into CR LF, so the two cursors can differ.
// A standard output that is no terminal gets nothing at all, and a terminal
// that cannot place its cursor (TERM=dumb) only text, CR, LF and BS.

#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "console/byte_runs.h"
#include "console/input_mode_linux.h"
#include "console/screen.h"
#include "console/terminal_charset_linux.h"

namespace console {
namespace {

// A terminal that reports no size counts as this one.
constexpr int kDefaultColumns = 80;
constexpr int kDefaultRows = 24;
// The attribute the writer is given. It is never sent: every cell shows in
// the terminal's current colours.
constexpr std::uint8_t kTerminalColours = 0x07;
// A terminal cursor row or column not known.
constexpr int kUnknown = -1;

// One screen update's bytes, written with a single write(2).
class AppendBuffer {
 public:
  void Append(std::string_view bytes) {
    if (bytes.size() > data_.size() - used_) {
      AppendAfterFlush(bytes);
      return;
    }
    Put(bytes);
  }

  // Write errors are ignored: the console writer reports none.
  void Flush() {
    std::size_t done = 0;
    while (done < used_) {
      const ssize_t written = write(STDOUT_FILENO, data_.data() + done, used_ - done);
      if (written < 0 && errno == EINTR) {
        continue;
      }
      if (written <= 0) {
        break;
      }
      done += static_cast<std::size_t>(written);
    }
    used_ = 0;
  }

 private:
  // A piece that does not fit in what is left goes out after a flush; one
  // longer than the whole buffer (a long run of text) in buffer-sized parts.
  [[gnu::noinline]] void AppendAfterFlush(std::string_view bytes) {
    Flush();
    while (bytes.size() > data_.size()) {
      Put(bytes.substr(0, data_.size()));
      Flush();
      bytes.remove_prefix(data_.size());
    }
    Put(bytes);
  }

  // Most pieces are one to three bytes: for those a loop beats a call to
  // memcpy.
  static constexpr std::size_t kShortPiece = 8;

  void Put(std::string_view bytes) {
    char* out = data_.data() + used_;
    used_ += bytes.size();
    if (bytes.size() > kShortPiece) {
      std::memcpy(out, bytes.data(), bytes.size());
      return;
    }
    for (const char byte : bytes) {
      *out++ = byte;
    }
  }

  std::array<char, 4096> data_{};
  std::size_t used_ = 0;
};

bool IsUnsetOrEmpty(const char* variable) { return variable == nullptr || *variable == '\0'; }

void AppendNumber(AppendBuffer& out, int value) {
  std::array<char, 12> digits;
  std::size_t first = digits.size();
  do {
    digits[--first] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  out.Append({digits.data() + first, digits.size() - first});
}

class TerminalScreen final : public Screen {
 public:
  void StartUp() override;
  bool ReadInfo(Window& window, std::uint8_t& attribute) override;
  void ShutDown() override { RestoreInputMode(); }

  void BeginUpdate(Update update) override;
  void EndUpdate(Update update) override;

  Coord GetCursor() override { return cursor_; }
  void SetCursor(Coord cursor) override { cursor_ = cursor; }
  void WriteCells(Coord first, std::string_view bytes, std::uint8_t attribute) override;
  void FillWindow(const Window& window, std::uint8_t attribute) override;
  void ScrollUp(const Window& window, std::uint8_t attribute) override;

 private:
  void MoveTo(Coord target) {
    if (terminal_row_ != target.row || terminal_column_ != target.column) {
      MoveFromElsewhere(target);
    }
  }
  void MoveFromElsewhere(Coord target);
  void MoveOnDumbTerminal(Coord target);
  void AppendCursorPosition(Coord target);

  bool is_terminal_ = false;
  bool is_dumb_ = false;
  int columns_ = kDefaultColumns;
  int rows_ = kDefaultRows;
  CellEncoder encoder_;
  AppendBuffer out_;
  // Where the writer's cursor is, and where the terminal's really is.
  Coord cursor_;
  int terminal_row_ = kUnknown;
  int terminal_column_ = kUnknown;
};

void TerminalScreen::StartUp() {
  ClearSignalKeys();
  is_terminal_ = isatty(STDOUT_FILENO) != 0;
  if (!is_terminal_) {
    return;
  }
  const char* term = std::getenv("TERM");
  is_dumb_ = term != nullptr && std::strcmp(term, "dumb") == 0;
  if (is_dumb_) {
    // Without cursor addressing the terminal's cursor is taken to stand where
    // the window's top-left will be: at the start of the line after the prompt.
    terminal_row_ = 0;
    terminal_column_ = 0;
  }
  // The first of the locale variables that is set and not empty decides:
  // those after it are not looked up.
  const char* lc_all = std::getenv("LC_ALL");
  const char* lc_ctype = IsUnsetOrEmpty(lc_all) ? std::getenv("LC_CTYPE") : nullptr;
  const char* lang =
      IsUnsetOrEmpty(lc_all) && IsUnsetOrEmpty(lc_ctype) ? std::getenv("LANG") : nullptr;
  const CodesetName codeset = LocaleCodeset(lc_all, lc_ctype, lang);
  encoder_.Open(codeset.text.data());
}

bool TerminalScreen::ReadInfo(Window& window, std::uint8_t& attribute) {
  if (!is_terminal_) {
    return false;
  }
  struct winsize size {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col != 0 && size.ws_row != 0) {
    columns_ = size.ws_col;
    rows_ = size.ws_row;
  }
  window = {.left = 0, .top = 0, .right = columns_ - 1, .bottom = rows_ - 1};
  attribute = kTerminalColours;
  return true;
}

void TerminalScreen::BeginUpdate(Update) {}

void TerminalScreen::EndUpdate(Update) {
  if (!is_terminal_) {
    return;
  }
  MoveTo(cursor_);
  out_.Flush();
}

// One move to the run's first cell, then its text: printable ASCII as it is,
// in pieces between the bytes that need the encoder.
void TerminalScreen::WriteCells(Coord first, std::string_view bytes, std::uint8_t) {
  if (!is_terminal_) {
    return;
  }
  MoveTo(first);
  terminal_column_ += static_cast<int>(bytes.size());
  while (!bytes.empty()) {
    std::size_t taken = 1;
    if (const auto byte = static_cast<unsigned char>(bytes.front()); byte >= 0x20 && byte < 0x7F) {
      taken = PrintableAsciiLength(bytes);
      out_.Append(bytes.substr(0, taken));
    } else {
      out_.Append(encoder_.Encode(byte));
    }
    bytes.remove_prefix(taken);
  }
  if (terminal_column_ >= columns_) {
    // The terminal holds its wrap until the next character: the row is
    // known, the column is not.
    terminal_column_ = kUnknown;
  }
}

// The window is the whole screen (ReadInfo): home, then erase the visible
// screen; the scrollback stays.
void TerminalScreen::FillWindow(const Window&, std::uint8_t) {
  if (!is_terminal_ || is_dumb_) {
    return;
  }
  out_.Append("\x1B[H\x1B[2J");
  terminal_row_ = 0;
  terminal_column_ = 0;
}

void TerminalScreen::ScrollUp(const Window& window, std::uint8_t) {
  if (!is_terminal_) {
    return;
  }
  // A line feed on the bottom row scrolls the whole screen; from column 1 it
  // keeps the column whether or not the tty adds a CR.
  MoveTo({.column = 0, .row = window.bottom});
  out_.Append("\n");
}

// The cheapest move the terminal surely understands.
void TerminalScreen::MoveFromElsewhere(Coord target) {
  if (is_dumb_) {
    MoveOnDumbTerminal(target);
    return;
  }
  if (terminal_row_ != kUnknown && target.column == 0 &&
      (target.row == terminal_row_ || target.row == terminal_row_ + 1)) {
    out_.Append(target.row == terminal_row_ ? "\r" : "\r\n");
  } else {
    AppendCursorPosition(target);
  }
  terminal_row_ = target.row;
  terminal_column_ = target.column;
}

// CR, LF and BS only; a move up cannot be made and a move right overwrites
// with blanks.
void TerminalScreen::MoveOnDumbTerminal(Coord target) {
  for (; terminal_row_ < target.row; ++terminal_row_) {
    out_.Append("\r\n");
    terminal_column_ = 0;
  }
  if (terminal_column_ == kUnknown || target.column == 0) {
    if (terminal_column_ != 0) {
      out_.Append("\r");
    }
    terminal_column_ = 0;
  }
  for (; terminal_column_ > target.column; --terminal_column_) {
    out_.Append("\b");
  }
  for (; terminal_column_ < target.column; ++terminal_column_) {
    out_.Append(" ");
  }
  terminal_row_ = target.row;
}

// CUP, with the column left out when it is the first.
void TerminalScreen::AppendCursorPosition(Coord target) {
  out_.Append("\x1B[");
  AppendNumber(out_, target.row + 1);
  if (target.column != 0) {
    out_.Append(";");
    AppendNumber(out_, target.column + 1);
  }
  out_.Append("H");
}

constinit TerminalScreen terminal_screen;

}  // namespace

Screen& PlatformScreen() { return terminal_screen; }

}  // namespace console

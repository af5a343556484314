/*
 * Replays the bytes of a program's output onto a grid of cells, so that a test can look at the
 * screen they leave. Feed takes them one at a time and keeps an unfinished escape sequence or
 * UTF-8 character in pending_, so either may be split between two calls. Finished sequences go to
 * Control and finished characters to Put, which share the cursor, the background and the held
 * wrap. Rows scrolled off the top are gone.
 */
#include "tests/support/terminal_model.h"

#include <algorithm>

namespace testing_support {

// Both sizes must be at least 1: Put writes to the cursor's cell unchecked.
TerminalModel::TerminalModel(int columns, int rows, bool colour_erase)
    : columns_(columns),
      rows_(rows),
      colour_erase_(colour_erase),
      cells_(static_cast<std::size_t>(rows),
             std::vector<ModelCell>(static_cast<std::size_t>(columns))) {}

std::string TerminalModel::Row(int row) const {
  std::string text;
  for (const ModelCell& cell : cells_[static_cast<std::size_t>(row)]) text += cell.character;
  // In a blank row the search gives npos, and npos + 1 wraps to 0: the text is empty.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

void TerminalModel::Feed(std::string_view bytes) {
  for (const char byte : bytes) {
    const auto value = static_cast<unsigned char>(byte);
    if (!pending_.empty() && pending_[0] == '\x1B') {
      pending_ += byte;
      if (pending_.size() == 2 && byte != '[') {
        pending_.clear();  // an escape sequence the model does not know
      } else if (pending_.size() > 2 && value >= 0x40 && value <= 0x7E) {
        // Starting with one 0 means Control can read parameters[0] even for a bare ESC [ K; "5;10"
        // gives {5, 10}.
        std::vector<int> parameters{0};
        for (std::size_t i = 2; i + 1 < pending_.size(); ++i) {
          if (pending_[i] == ';') {
            parameters.push_back(0);
          } else if (pending_[i] >= '0' && pending_[i] <= '9') {
            parameters.back() = parameters.back() * 10 + (pending_[i] - '0');
          }
        }
        Control(byte, parameters);
        pending_.clear();
      }
      continue;
    }
    if (!pending_.empty()) {  // a UTF-8 character's later bytes
      pending_ += byte;
      const auto lead = static_cast<unsigned char>(pending_[0]);
      const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
      if (pending_.size() == length) {
        Put(pending_);
        pending_.clear();
      }
      continue;
    }
    switch (byte) {
      case '\x1B':
        pending_ = byte;
        break;
      case '\r':
        column_ = 0;
        wrap_pending_ = false;
        break;
      case '\n':
        LineFeed();
        break;
      case '\b':
        if (column_ > 0) --column_;
        wrap_pending_ = false;
        break;
      default:
        if (value >= 0xC0) {
          pending_ = byte;
        } else if (value >= 0x20) {
          Put(std::string(1, byte));
        }
        break;
    }
  }
}

void TerminalModel::Control(char final, const std::vector<int>& parameters) {
  switch (final) {
    case 'H': {
      // Positions count from 1, and 0 or none means 1; on 25 rows, 99 ends at row_ 24.
      const int row = !parameters.empty() && parameters[0] > 0 ? parameters[0] : 1;
      const int column = parameters.size() > 1 && parameters[1] > 0 ? parameters[1] : 1;
      row_ = std::min(row, rows_) - 1;
      column_ = std::min(column, columns_) - 1;
      wrap_pending_ = false;
      break;
    }
    case 'J':
      if (parameters[0] == 2) {
        for (int row = 0; row < rows_; ++row) Blank(row, 0, columns_ - 1);
      }
      break;
    case 'K':
      // With the cursor at column 5 of 80, 0 blanks 5 to 79, 1 blanks 0 to 5, and 2 the whole row.
      Blank(row_, parameters[0] == 0 ? column_ : 0, parameters[0] == 1 ? column_ : columns_ - 1);
      break;
    case 'm':
      for (const int code : parameters) {
        if (code == 0 || code == 49) {
          background_.clear();
        } else if ((code >= 40 && code <= 47) || (code >= 100 && code <= 107)) {
          background_ = std::to_string(code);
        }
      }
      break;
    default:
      break;
  }
}

void TerminalModel::Put(const std::string& character) {
  // The 80th character of 80 leaves the cursor on column 79; only the 81st moves down, so a full
  // bottom row does not scroll by itself.
  if (wrap_pending_) {
    column_ = 0;
    LineFeed();
  }
  ModelCell& cell = cells_[static_cast<std::size_t>(row_)][static_cast<std::size_t>(column_)];
  cell.character = character;
  cell.background = background_;
  if (column_ + 1 < columns_) {
    ++column_;
  } else {
    wrap_pending_ = true;
  }
}

void TerminalModel::LineFeed() {
  wrap_pending_ = false;
  if (row_ + 1 < rows_) {
    ++row_;
    return;
  }
  cells_.erase(cells_.begin());
  cells_.emplace_back(static_cast<std::size_t>(columns_));
  // The new row's cells have the default background; this gives them the erase colour.
  Blank(rows_ - 1, 0, columns_ - 1);
}

void TerminalModel::Blank(int row, int first, int last) {
  for (int column = first; column <= last; ++column) {
    cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] =
        ModelCell{" ", ErasedBackground()};
  }
}

}  // namespace testing_support

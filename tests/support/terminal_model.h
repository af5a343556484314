#pragma once
// A small model of a terminal's screen, fed the bytes a program sent it: the
// cursor motions, erases, colours and text that calc-report uses, with an
// autowrap that holds the wrap at the last column, and with or without
// background-colour erase. Anything else is left out.

#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

struct ModelCell {
  std::string character = " ";  // UTF-8
  std::string background;       // the SGR code, "" for the default
};

class TerminalModel {
 public:
  // A screen of blanks in the default colours, the cursor at the top-left;
  // `colour_erase`: whether erases and scrolls blank in the current
  // background (terminfo's bce) or in the default one.
  TerminalModel(int columns, int rows, bool colour_erase);

  // What the terminal receives: ESC [ ... H, J, K and m; CR, LF, BS; UTF-8 text.
  void Feed(std::string_view bytes);

  const std::vector<std::vector<ModelCell>>& cells() const { return cells_; }
  // A row's characters, trailing blanks removed.
  std::string Row(int row) const;
  int cursor_column() const { return column_; }
  int cursor_row() const { return row_; }

 private:
  void Control(char final, const std::vector<int>& parameters);
  void Put(const std::string& character);
  void LineFeed();
  void Blank(int row, int first, int last);
  std::string ErasedBackground() const { return colour_erase_ ? background_ : ""; }

  int columns_;
  int rows_;
  bool colour_erase_;
  std::vector<std::vector<ModelCell>> cells_;
  int column_ = 0;
  int row_ = 0;
  bool wrap_pending_ = false;
  std::string background_;
  std::string pending_;  // an escape sequence or a UTF-8 character begun
};

}  // namespace testing_support

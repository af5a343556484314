#pragma once
// The terminal's character set and the conversion of one cell's byte, a byte
// of the system ANSI code page, to the bytes the terminal shows it from.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/printable_ascii.h"

namespace console {

// A character set name as a locale spells it ("UTF-8", "utf8", "KOI8-R").
struct CodesetName {
  std::array<char, 48> text{};
};

// The codeset of the first non-empty of LC_ALL, LC_CTYPE and LANG (null for
// unset): the part after '.' up to '@'. "C", "POSIX" and none at all give "".
// A locale name without a codeset asks the C library for that locale's.
CodesetName LocaleCodeset(const char* lc_all, const char* lc_ctype, const char* lang);

// The same for this process's environment, where the variables after the
// first one set are not looked up.
CodesetName EnvironmentCodeset();

// The program's own tables (made at build time) of the code page's high
// bytes in every character set a locale of the C library can use: nothing is
// looked up or loaded at run time.
struct HighByteTable;

class CellEncoder {
 public:
  // Longest text one cell may need on the terminal.
  static constexpr std::size_t kMaxCellBytes = 8;

  // Prepares for a terminal whose character set is `codeset` ("" for ASCII),
  // the name matched as the C library matches a locale's codeset: by its
  // letters and digits alone, case folded, with "iso" before a name of digits
  // only; until then, and for a set outside the tables, the terminal counts
  // as ASCII.
  void Open(const char* codeset);

  // The terminal's text of a cell holding `byte`: printable ASCII as is, a
  // code-page character converted ("?" where the terminal's set lacks it or
  // the code page has none), a control byte as a visible one-column stand-in
  // (a Control Pictures symbol on UTF-8, "?" elsewhere), never raw.
  std::string_view Encode(unsigned char byte) {
    if (IsPrintableAscii(byte)) {
      printable_ = static_cast<char>(byte);
      return {&printable_, 1};
    }
    return EncodeOther(byte);
  }

 private:
  // Control bytes and the high half.
  std::string_view EncodeOther(unsigned char byte);

  const HighByteTable* table_ = nullptr;  // null: ASCII
  bool control_pictures_ = false;         // a UTF-8 terminal
  char printable_ = 0;
  std::array<char, 3> control_picture_{};
};

}  // namespace console

#pragma once
// The terminal's character set and the conversion of one cell's byte, a byte
// of the system ANSI code page, to the bytes the terminal shows it from.

#include <iconv.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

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

class CellEncoder {
 public:
  // Longest text one cell may need on the terminal.
  static constexpr std::size_t kMaxCellBytes = 8;

  constexpr CellEncoder() = default;
  ~CellEncoder();
  CellEncoder(const CellEncoder&) = delete;
  CellEncoder& operator=(const CellEncoder&) = delete;

  // Prepares for a terminal whose character set is `codeset` ("" for ASCII);
  // until then, and for a set iconv does not know or one that does not keep
  // printable ASCII as it is (UTF-16, UTF-7), the terminal counts as ASCII.
  void Open(const char* codeset);

  // The terminal's text of a cell holding `byte`: printable ASCII as is, a
  // code-page character converted ("?" where the terminal's set lacks it or
  // the code page has none), a control byte as a visible one-column stand-in
  // (a Control Pictures symbol on UTF-8, "?" elsewhere), never raw.
  std::string_view Encode(unsigned char byte) {
    if (byte >= 0x20 && byte < 0x7F) {
      printable_ = static_cast<char>(byte);
      return {&printable_, 1};
    }
    return EncodeOther(byte);
  }

 private:
  enum class Kind { kAscii, kUtf8, kConverted };
  struct Converted {
    std::uint8_t length = 0;  // 0 until the byte is first converted
    std::array<char, kMaxCellBytes> bytes{};
  };

  // Control bytes and the high half.
  std::string_view EncodeOther(unsigned char byte);
  std::string_view ConvertHighByte(unsigned char byte);

  Kind kind_ = Kind::kAscii;
  iconv_t converter_ = nullptr;
  char printable_ = 0;
  std::array<char, 3> control_picture_{};
  std::array<Converted, 128> converted_{};
};

}  // namespace console

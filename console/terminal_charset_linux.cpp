#include "console/terminal_charset_linux.h"

#include <langinfo.h>

#include <array>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace console {

// The text of each high byte, `width` bytes a byte: a shorter text is filled
// up with NULs, which no text holds.
struct HighByteTable {
  std::uint8_t width;
  const char* texts;  // bytes 0x80..0xFF in order
};

namespace {

struct TerminalCharset {
  const char* name;
  std::uint8_t table;  // in kHighByteTables
};

#include "charset_tables.inc"

static_assert(kLongestHighByteText <= CellEncoder::kMaxCellBytes);

constexpr std::string_view kUnknownCharacter = "?";

// The locale variables that may name the character set, in the order they
// decide in.
constexpr std::array<const char*, 3> kLocaleVariables = {"LC_ALL", "LC_CTYPE", "LANG"};

// The first of the locale variables that is set and not empty, asking
// `value(i)` for the i-th of them only while none before it is.
template <typename Value>
const char* FirstLocaleSet(Value value) {
  for (std::size_t i = 0; i < kLocaleVariables.size(); ++i) {
    const char* locale = value(i);
    if (locale != nullptr && *locale != '\0') {
      return locale;
    }
  }
  return nullptr;
}

void CopyName(CodesetName& name, const char* begin, std::size_t length) {
  length = length < name.text.size() - 1 ? length : name.text.size() - 1;
  std::memcpy(name.text.data(), begin, length);
  name.text[length] = '\0';
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char LowerCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// A set name as the C library compares them, a character at a time: its
// letters and digits only, in lower case, after "iso" when it has digits
// and no letter ("88595" reads "iso88595").
class NormalName {
 public:
  explicit NormalName(const char* name) : rest_(name), prefix_(DigitsOnly(name) ? "iso" : "") {}

  // The next character, '\0' at the end.
  char Next() {
    if (*prefix_ != '\0') return *prefix_++;
    while (*rest_ != '\0' && !IsLetter(*rest_) && !IsDigit(*rest_)) ++rest_;
    return *rest_ == '\0' ? '\0' : LowerCase(*rest_++);
  }

 private:
  // Digits and no letter; most names answer at their first letter.
  static bool DigitsOnly(const char* name) {
    bool digit = false;
    for (; *name != '\0'; ++name) {
      if (IsLetter(*name)) return false;
      digit = digit || IsDigit(*name);
    }
    return digit;
  }

  const char* rest_;
  const char* prefix_;
};

// Whether two set names are the same by that rule: "UTF-8", "utf8", "utf.8"
// and "Utf:8" are.
bool SameCharsetName(const char* name, const char* other) {
  NormalName first(name);
  NormalName second(other);
  for (;;) {
    const char c = first.Next();
    if (c != second.Next()) return false;
    if (c == '\0') return true;
  }
}

// The part of a locale name after '.' up to '@'.
CodesetName CodesetOfLocale(const char* locale) {
  CodesetName name;
  if (locale == nullptr || std::strcmp(locale, "C") == 0 || std::strcmp(locale, "POSIX") == 0) {
    return name;
  }
  if (const char* dot = std::strchr(locale, '.'); dot != nullptr) {
    const char* codeset = dot + 1;
    CopyName(name, codeset, std::strcspn(codeset, "@"));
    return name;
  }
  // Only the C library knows which set a bare "ru_RU" uses.
  if (std::setlocale(LC_CTYPE, locale) != nullptr) {
    const char* codeset = nl_langinfo(CODESET);
    CopyName(name, codeset, std::strlen(codeset));
    (void)std::setlocale(LC_CTYPE, "C");
  }
  return name;
}

}  // namespace

CodesetName LocaleCodeset(const char* lc_all, const char* lc_ctype, const char* lang) {
  const std::array<const char*, kLocaleVariables.size()> values = {lc_all, lc_ctype, lang};
  return CodesetOfLocale(FirstLocaleSet([&values](std::size_t i) { return values[i]; }));
}

CodesetName EnvironmentCodeset() {
  return CodesetOfLocale(
      FirstLocaleSet([](std::size_t i) { return std::getenv(kLocaleVariables[i]); }));
}

void CellEncoder::Open(const char* codeset) {
  table_ = nullptr;
  control_pictures_ = false;
  for (const TerminalCharset& charset : kTerminalCharsets) {
    if (SameCharsetName(codeset, charset.name)) {
      table_ = &kHighByteTables[charset.table];
      // The list spells each set one way.
      control_pictures_ = std::strcmp(charset.name, "UTF-8") == 0;
      return;
    }
  }
}

std::string_view CellEncoder::EncodeOther(unsigned char byte) {
  if (byte < 0x80) {  // a control byte
    if (!control_pictures_) {
      return kUnknownCharacter;
    }
    // U+2400 + byte, and U+2421 for DEL: E2 90 80+byte, E2 90 A1.
    control_picture_ = {'\xE2', '\x90',
                        static_cast<char>(byte == kAsciiDelete ? 0xA1 : 0x80 + byte)};
    return {control_picture_.data(), control_picture_.size()};
  }
  if (table_ == nullptr) {
    return kUnknownCharacter;
  }
  const char* text = table_->texts + std::size_t{table_->width} * (byte - 0x80u);
  return {text, strnlen(text, table_->width)};
}

}  // namespace console

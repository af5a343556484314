#include "console/terminal_charset_linux.h"

#include <langinfo.h>

#include <array>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace console {
namespace {

#include "ansi_to_utf8_table.inc"

#define CALC_STRINGIFY_(x) #x
#define CALC_STRINGIFY(x) CALC_STRINGIFY_(x)
constexpr const char* kAnsiCodePage = "CP" CALC_STRINGIFY(CALC_ANSI_CODE_PAGE);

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

// The name upper-cased without '-' and '_': "utf8", "UTF-8" and "Utf_8" match.
bool SameCharsetName(const char* name, const char* canonical) {
  for (; *name != '\0'; ++name) {
    const char c = *name;
    if (c == '-' || c == '_') {
      continue;
    }
    const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    if (upper != *canonical++) {
      return false;
    }
  }
  return *canonical == '\0';
}

bool IsAsciiName(const char* name) {
  return *name == '\0' || SameCharsetName(name, "ANSIX3.41968") || SameCharsetName(name, "ASCII") ||
         SameCharsetName(name, "USASCII");
}

// Converts the whole of `in` from the initial shift state and back to it into
// `out`; the number of bytes written, 0 when any of `in` does not convert or
// the result does not fit.
std::size_t ConvertWhole(iconv_t converter, char* in, std::size_t in_size, char* out,
                         std::size_t out_size) {
  char* out_next = out;
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  if (iconv(converter, &in, &in_size, &out_next, &out_size) == static_cast<std::size_t>(-1) ||
      iconv(converter, nullptr, nullptr, &out_next, &out_size) == static_cast<std::size_t>(-1)) {
    return 0;
  }
  return static_cast<std::size_t>(out_next - out);
}

constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7F;
constexpr std::size_t kPrintableCount = kDelete - kFirstPrintable;

// Printable ASCII goes to the terminal unconverted, so a set is only of use
// if it keeps every printable ASCII byte as that byte alone: UTF-16 and
// UTF-32 would add byte-order marks and zero bytes, UTF-7 turns '+' into
// "+-", EBCDIC moves the letters.
bool KeepsPrintableAscii(iconv_t converter) {
  std::array<char, kPrintableCount> printable{};
  for (std::size_t i = 0; i < printable.size(); ++i) {
    printable[i] = static_cast<char>(kFirstPrintable + i);
  }
  std::array<char, kPrintableCount> in = printable;
  // Room for more than the run itself, so that a longer result is seen as such.
  std::array<char, 2 * kPrintableCount> out{};
  const std::size_t length = ConvertWhole(converter, in.data(), in.size(), out.data(), out.size());
  return length == printable.size() && std::memcmp(out.data(), printable.data(), length) == 0;
}

// A cell's text must not move the cursor or start a sequence of its own.
bool HasControlByte(const char* text, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < kFirstPrintable || byte == kDelete) {
      return true;
    }
  }
  return false;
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
  if (SameCharsetName(codeset, "UTF8")) {
    kind_ = Kind::kUtf8;
  } else if (!IsAsciiName(codeset)) {
    iconv_t converter = iconv_open(codeset, kAnsiCodePage);
    if (reinterpret_cast<std::intptr_t>(converter) == -1) {  // iconv's (iconv_t)-1 for failure
      return;
    }
    if (!KeepsPrintableAscii(converter)) {
      iconv_close(converter);
      return;
    }
    converter_ = converter;
    kind_ = Kind::kConverted;
  }
}

CellEncoder::~CellEncoder() {
  if (converter_ != nullptr) {
    iconv_close(converter_);
  }
}

std::string_view CellEncoder::EncodeOther(unsigned char byte) {
  if (byte < kFirstPrintable || byte == kDelete) {
    if (kind_ != Kind::kUtf8) {
      return kUnknownCharacter;
    }
    // U+2400 + byte, and U+2421 for DEL: E2 90 80+byte, E2 90 A1.
    control_picture_ = {'\xE2', '\x90', static_cast<char>(byte == kDelete ? 0xA1 : 0x80 + byte)};
    return {control_picture_.data(), control_picture_.size()};
  }
  switch (kind_) {
    case Kind::kUtf8:
      return kAnsiHighToUtf8[byte - 0x80u];
    case Kind::kConverted:
      return ConvertHighByte(byte);
    case Kind::kAscii:
      break;
  }
  return kUnknownCharacter;
}

std::string_view CellEncoder::ConvertHighByte(unsigned char byte) {
  Converted& entry = converted_[byte - 0x80u];
  if (entry.length == 0) {
    char in_byte = static_cast<char>(byte);
    // The shift back to the initial state keeps every cell self-contained.
    std::size_t length =
        ConvertWhole(converter_, &in_byte, 1, entry.bytes.data(), entry.bytes.size());
    // A shift sequence (ISO-2022's ESC) would reach the terminal raw.
    if (length == 0 || HasControlByte(entry.bytes.data(), length)) {
      entry.bytes[0] = kUnknownCharacter[0];
      length = 1;
    }
    entry.length = static_cast<std::uint8_t>(length);
  }
  return {entry.bytes.data(), entry.length};
}

}  // namespace console

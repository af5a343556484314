#include "console/terminal_charset_linux.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace console {
namespace {

struct CodesetCase {
  const char* name;
  const char* lc_all;
  const char* lc_ctype;
  const char* lang;
  const char* codeset;
};

// Test listings show the case by its name.
void PrintTo(const CodesetCase& c, std::ostream* os) { *os << c.name; }

class LocaleCodesetTest : public testing::TestWithParam<CodesetCase> {};

TEST_P(LocaleCodesetTest, TakesTheFirstLocaleSetAndItsCodeset) {
  const CodesetCase& c = GetParam();
  EXPECT_STREQ(LocaleCodeset(c.lc_all, c.lc_ctype, c.lang).text.data(), c.codeset);
}

INSTANTIATE_TEST_SUITE_P(
    Locales, LocaleCodesetTest,
    testing::Values(
        CodesetCase{"Lang", nullptr, nullptr, "C.UTF-8", "UTF-8"},
        CodesetCase{"LcAllFirst", "ru_RU.KOI8-R", "C.UTF-8", "C.UTF-8", "KOI8-R"},
        CodesetCase{"LcCtypeBeforeLang", nullptr, "de_DE.ISO-8859-1", "C.UTF-8", "ISO-8859-1"},
        CodesetCase{"EmptyCountsAsUnset", "", "", "ru_RU.CP866", "CP866"},
        CodesetCase{"ModifierLeftOut", nullptr, nullptr, "sr_RS.UTF-8@latin", "UTF-8"},
        CodesetCase{"CodesetSpelledWithABlank", nullptr, nullptr, "C.UTF 8", "UTF 8"},
        CodesetCase{"CIsAscii", "C", nullptr, "C.UTF-8", ""},
        CodesetCase{"PosixIsAscii", nullptr, "POSIX", "C.UTF-8", ""},
        CodesetCase{"NoneIsAscii", nullptr, nullptr, nullptr, ""},
        CodesetCase{"UnknownLocaleWithoutCodesetIsAscii", nullptr, nullptr, "xx_NOWHERE", ""}),
    [](const testing::TestParamInfo<CodesetCase>& test) { return std::string(test.param.name); });

// The label's first letter, a byte Windows-1251 leaves undefined and an
// EBCDIC set that has the letter.
constexpr unsigned char kUndefined = 0x98;
const char* const kC4Utf8 = "\xD0\x94";  // Cyrillic De
const char* const kC4Koi8r = "\xE4";
const char* const kC4Latin1 = "?";
const char* const kC4Iso88595 = "\xB4";
const char* const kC4Gb18030 = "\xA7\xA5";
const char* const kEbcdic = "IBM1025";  // has the Cyrillic letters

struct CellCase {
  const char* name;
  const char* codeset;
  unsigned char byte;
  std::string shown;
};

// Test listings show the case by its name.
void PrintTo(const CellCase& c, std::ostream* os) { *os << c.name; }

class CellEncoderTest : public testing::TestWithParam<CellCase> {};

TEST_P(CellEncoderTest, ShowsTheByteAsTheTerminalsText) {
  const CellCase& c = GetParam();
  CellEncoder encoder;
  encoder.Open(c.codeset);
  EXPECT_EQ(encoder.Encode(c.byte), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cells, CellEncoderTest,
    testing::Values(CellCase{"Utf8Ascii", "UTF-8", 'A', "A"},
                    CellCase{"Utf8Letter", "UTF-8", 0xC4, kC4Utf8},
                    CellCase{"Utf8NameSpelledLower", "utf8", 0xC4, kC4Utf8},
                    CellCase{"Utf8NameWithUnderscore", "utf_8", 0xC4, kC4Utf8},
                    CellCase{"Utf8ControlPictureByOtherName", "Utf_8", 0x1B, "\xE2\x90\x9B"},
                    // Only letters and digits count, case folded.
                    CellCase{"Utf8NameWithDot", "utf.8", 0xC4, kC4Utf8},
                    CellCase{"Utf8NameWithBlank", "UTF 8", 0xC4, kC4Utf8},
                    CellCase{"Utf8NameWithColon", "Utf:8", 0x1B, "\xE2\x90\x9B"},
                    CellCase{"Utf8NameOfSeparatorsAround", "(u.t/f+8)", 0xC4, kC4Utf8},
                    // A name of digits alone is an ISO one.
                    CellCase{"DigitsOnlyNameIsIso88595", "88595", 0xC4, kC4Iso88595},
                    CellCase{"DigitsOnlyNameIsIso88591", "8859-1", 0xC4, kC4Latin1},
                    CellCase{"DigitsWithALetterAreNotIso", "8859-1x", 0xC4, "?"},
                    CellCase{"UtfWithoutItsDigitsIsUnknown", "UTF-", 0xC4, "?"},
                    CellCase{"Utf8Undefined", "UTF-8", kUndefined, "?"},
                    CellCase{"Utf8Tab", "UTF-8", '\t', "\xE2\x90\x89"},
                    CellCase{"Utf8Escape", "UTF-8", 0x1B, "\xE2\x90\x9B"},
                    CellCase{"Utf8Nul", "UTF-8", 0x00, "\xE2\x90\x80"},
                    CellCase{"Utf8Delete", "UTF-8", 0x7F, "\xE2\x90\xA1"},
                    CellCase{"Koi8rLetter", "KOI8-R", 0xC4, kC4Koi8r},
                    CellCase{"Koi8rNameWithUnderscore", "KOI8_R", 0xC4, kC4Koi8r},
                    CellCase{"Koi8rNameRunTogether", "koi8r", 0xC4, kC4Koi8r},
                    CellCase{"Koi8rNameWithExtraSeparators", "-KOI8--R_", 0xC4, kC4Koi8r},
                    CellCase{"Koi8rUndefined", "KOI8-R", kUndefined, "?"},
                    CellCase{"Koi8rEscape", "KOI8-R", 0x1B, "?"},
                    CellCase{"Latin1Letter", "ISO-8859-1", 0xC4, kC4Latin1},
                    CellCase{"MultibyteSetLetter", "GB18030", 0xC4, kC4Gb18030},
                    CellCase{"AsciiLetter", "", 0xC4, "?"},
                    CellCase{"AsciiPrintable", "ANSI_X3.4-1968", '~', "~"},
                    CellCase{"AsciiEscape", "", 0x1B, "?"},
                    CellCase{"UnknownSetCountsAsAscii", "NO-SUCH-SET", 0xC4, "?"},
                    CellCase{"NameLongerThanASetCountsAsAscii", "KOI8-RU", 0xC4, "?"},
                    CellCase{"NameShorterThanASetCountsAsAscii", "KOI8", 0xC4, "?"},
                    // Sets that do not keep printable ASCII as it is count as ASCII.
                    CellCase{"Utf16LetterUnknown", "UTF-16", 0xC4, "?"},
                    CellCase{"Utf32LetterUnknown", "UTF-32", 0xC4, "?"},
                    CellCase{"Ucs2LetterUnknown", "UCS-2", 0xC4, "?"},
                    CellCase{"Utf7LetterUnknown", "UTF-7", 0xC4, "?"},
                    CellCase{"EbcdicLetterUnknown", kEbcdic, 0xC4, "?"},
                    // Its letters need shift sequences, which start with ESC.
                    CellCase{"Iso2022LetterUnknown", "ISO-2022-JP-2", 0xC4, "?"}),
    [](const testing::TestParamInfo<CellCase>& test) { return std::string(test.param.name); });

// The text handed out stays the same when the byte is encoded again.
TEST(CellEncoderCacheTest, ConvertsTheSameByteAlike) {
  CellEncoder encoder;
  encoder.Open("KOI8-R");
  const std::string first(encoder.Encode(0xC4));
  EXPECT_EQ(encoder.Encode(0xC4), first);
  EXPECT_EQ(first, kC4Koi8r);
}

struct CharsetCase {
  const char* name;
  const char* codeset;
  bool usable;  // false: the terminal counts as ASCII
};

// Test listings show the case by its name.
void PrintTo(const CharsetCase& c, std::ostream* os) { *os << c.name; }

class EveryByteTest : public testing::TestWithParam<CharsetCase> {};

// Whatever the set, each of the 256 bytes gives some text that fits a cell
// and holds no byte the terminal would act on.
TEST_P(EveryByteTest, GivesEachByteAVisibleCellWithoutControlBytes) {
  const CharsetCase& c = GetParam();
  CellEncoder encoder;
  encoder.Open(c.codeset);
  for (int byte = 0; byte <= 0xFF; ++byte) {
    const std::string_view shown = encoder.Encode(static_cast<unsigned char>(byte));
    ASSERT_FALSE(shown.empty()) << "byte " << byte;
    ASSERT_LE(shown.size(), CellEncoder::kMaxCellBytes) << "byte " << byte;
    for (const char part : shown) {
      const auto value = static_cast<unsigned char>(part);
      ASSERT_TRUE(value >= 0x20 && value != 0x7F) << "byte " << byte << " gives " << int{value};
    }
    if (!c.usable && byte >= 0x80) {
      ASSERT_EQ(shown, "?") << "byte " << byte;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Charsets, EveryByteTest,
    testing::Values(CharsetCase{"Utf8", "UTF-8", true}, CharsetCase{"Koi8r", "KOI8-R", true},
                    CharsetCase{"Gb18030", "GB18030", true},
                    CharsetCase{"Iso2022", "ISO-2022-JP-2", true},
                    CharsetCase{"Utf16", "UTF-16", false}, CharsetCase{"Utf32", "UTF-32", false},
                    CharsetCase{"Ucs2", "UCS-2", false}, CharsetCase{"Utf7", "UTF-7", false},
                    CharsetCase{"Ebcdic", kEbcdic, false}),
    [](const testing::TestParamInfo<CharsetCase>& test) { return std::string(test.param.name); });

// The names in the build's list of terminal character sets.
std::vector<std::string> ListedCharsets() {
  std::ifstream list(CALC_TERMINAL_CHARSETS);
  std::vector<std::string> names;
  for (std::string line; std::getline(list, line);) {
    if (!line.empty() && line[0] != '#') names.push_back(line);
  }
  return names;
}

// iconv's text of `in` in the set, from the initial shift state and back to
// it; nullopt where it does not convert.
std::optional<std::string> IconvText(iconv_t converter, std::string in) {
  char out[256];
  char* in_next = in.data();
  std::size_t in_left = in.size();
  char* out_next = out;
  std::size_t out_left = sizeof out;
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  if (iconv(converter, &in_next, &in_left, &out_next, &out_left) == static_cast<std::size_t>(-1) ||
      iconv(converter, nullptr, nullptr, &out_next, &out_left) == static_cast<std::size_t>(-1)) {
    return std::nullopt;
  }
  return std::string(out, out_next);
}

class ListedCharsetTest : public testing::TestWithParam<std::string> {};

// The program's table of each listed set, byte by byte, against this
// machine's iconv: its text where iconv has one without control bytes, "?"
// elsewhere; and printable ASCII, which goes out unconverted, is the same
// bytes in the set.
TEST_P(ListedCharsetTest, AgreesWithIconv) {
  const std::string& charset = GetParam();
  iconv_t converter = iconv_open(charset.c_str(), "CP1251");
  ASSERT_NE(reinterpret_cast<std::intptr_t>(converter), -1) << "iconv knows no " << charset;
  std::string printable;
  for (char c = ' '; c <= '~'; ++c) printable += c;
  EXPECT_EQ(IconvText(converter, printable), printable);

  CellEncoder encoder;
  encoder.Open(charset.c_str());
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    std::string expected =
        IconvText(converter, std::string(1, static_cast<char>(byte))).value_or("");
    for (const char part : expected) {
      if (static_cast<unsigned char>(part) < 0x20 || part == 0x7F) expected.clear();
    }
    EXPECT_EQ(encoder.Encode(static_cast<unsigned char>(byte)), expected.empty() ? "?" : expected)
        << charset << " byte " << byte;
  }
  iconv_close(converter);
}

INSTANTIATE_TEST_SUITE_P(Listed, ListedCharsetTest, testing::ValuesIn(ListedCharsets()),
                         [](const testing::TestParamInfo<std::string>& test) {
                           std::string name;
                           for (const char c : test.param) {
                             if (std::isalnum(static_cast<unsigned char>(c)) != 0) name += c;
                           }
                           return name;
                         });

// Every set a locale can use is in the list; the list is not empty by mistake.
TEST(ListedCharsetsTest, HoldTheLocalesSets) {
  const std::vector<std::string> listed = ListedCharsets();
  for (const char* charset : {"UTF-8", "KOI8-R", "CP1251", "ISO-8859-5", "GB18030", "EUC-JP",
                              "BIG5-HKSCS", "TIS-620", "GEORGIAN-PS", "ARMSCII-8"}) {
    EXPECT_NE(std::find(listed.begin(), listed.end(), charset), listed.end()) << charset;
  }
}

}  // namespace
}  // namespace console

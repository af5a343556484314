#include "console/terminal_charset_linux.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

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
        CodesetCase{"CIsAscii", "C", nullptr, "C.UTF-8", ""},
        CodesetCase{"PosixIsAscii", nullptr, "POSIX", "C.UTF-8", ""},
        CodesetCase{"NoneIsAscii", nullptr, nullptr, nullptr, ""},
        CodesetCase{"UnknownLocaleWithoutCodesetIsAscii", nullptr, nullptr, "xx_NOWHERE", ""}),
    [](const testing::TestParamInfo<CodesetCase>& test) { return std::string(test.param.name); });

// The label's first letter and a byte the code page leaves undefined.
#if CALC_ANSI_CODE_PAGE == 1251
constexpr unsigned char kUndefined = 0x98;
const char* const kC4Utf8 = "\xD0\x94";  // Cyrillic De
const char* const kC4Koi8r = "\xE4";
const char* const kC4Latin1 = "?";
#elif CALC_ANSI_CODE_PAGE == 1252
constexpr unsigned char kUndefined = 0x81;
const char* const kC4Utf8 = "\xC3\x84";  // A with diaeresis
const char* const kC4Koi8r = "?";
const char* const kC4Latin1 = "\xC4";
#else
#error "the expected cells are written for code pages 1251 and 1252"
#endif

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
                    CellCase{"Utf8Undefined", "UTF-8", kUndefined, "?"},
                    CellCase{"Utf8Tab", "UTF-8", '\t', "\xE2\x90\x89"},
                    CellCase{"Utf8Escape", "UTF-8", 0x1B, "\xE2\x90\x9B"},
                    CellCase{"Utf8Nul", "UTF-8", 0x00, "\xE2\x90\x80"},
                    CellCase{"Utf8Delete", "UTF-8", 0x7F, "\xE2\x90\xA1"},
                    CellCase{"Koi8rLetter", "KOI8-R", 0xC4, kC4Koi8r},
                    CellCase{"Koi8rUndefined", "KOI8-R", kUndefined, "?"},
                    CellCase{"Koi8rEscape", "KOI8-R", 0x1B, "?"},
                    CellCase{"Latin1Letter", "ISO-8859-1", 0xC4, kC4Latin1},
                    CellCase{"AsciiLetter", "", 0xC4, "?"},
                    CellCase{"AsciiPrintable", "ANSI_X3.4-1968", '~', "~"},
                    CellCase{"AsciiEscape", "", 0x1B, "?"},
                    CellCase{"UnknownSetCountsAsAscii", "NO-SUCH-SET", 0xC4, "?"}),
    [](const testing::TestParamInfo<CellCase>& test) { return std::string(test.param.name); });

// A converted byte is cached: the second time must give the same text.
TEST(CellEncoderCacheTest, ConvertsTheSameByteAlike) {
  CellEncoder encoder;
  encoder.Open("KOI8-R");
  const std::string first(encoder.Encode(0xC4));
  EXPECT_EQ(encoder.Encode(0xC4), first);
  EXPECT_EQ(first, kC4Koi8r);
}

}  // namespace
}  // namespace console

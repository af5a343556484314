// Build-time tool: for each terminal character set of a list, the text of the
// 128 high bytes of a Windows code page in that set, written as C++ tables, so
// that the program converts for the terminal without iconv at run time (and
// never loads the C library's conversion modules). A byte the set cannot show,
// or that the code page leaves undefined, gets "?"; so does one whose text
// would carry a control byte (an ISO-2022 shift sequence starts with ESC).
// Sets with the same table share it. A set the build machine's iconv does not
// know (its C library's conversion module not installed) gets no table, and a
// terminal in it counts as ASCII; the tool says so.
// Usage: make_charset_tables CODE_PAGE CHARSET_LIST OUTPUT_FILE

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "console/printable_ascii.h"

namespace {

using console::IsPrintableAscii;

constexpr int kFirstHighByte = 0x80;
constexpr int kHighByteCount = 128;

struct Table {
  std::size_t width = 1;  // the longest text
  std::vector<std::string> texts;

  bool operator==(const Table&) const = default;
};

[[noreturn]] void Fail(const std::string& message) {
  (void)std::fputs(("make_charset_tables: " + message + "\n").c_str(), stderr);
  std::exit(EXIT_FAILURE);
}

// The whole of `in` converted from the initial shift state and back to it;
// false when any of it does not convert.
bool Convert(iconv_t converter, std::string in, std::string& out) {
  std::array<char, 1024> buffer{};
  char* in_next = in.data();
  std::size_t in_left = in.size();
  char* out_next = buffer.data();
  std::size_t out_left = buffer.size();
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  if (iconv(converter, &in_next, &in_left, &out_next, &out_left) == static_cast<std::size_t>(-1) ||
      iconv(converter, nullptr, nullptr, &out_next, &out_left) == static_cast<std::size_t>(-1)) {
    return false;
  }
  out.assign(buffer.data(), out_next);
  return true;
}

bool HasControlByte(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < kFirstHighByte && !IsPrintableAscii(byte);
  });
}

// Printable ASCII goes to the terminal unconverted, so a set must keep every
// printable ASCII byte as that byte alone (UTF-16 adds zero bytes, UTF-7
// turns '+' into "+-", EBCDIC moves the letters).
bool KeepsPrintableAscii(iconv_t converter) {
  std::string printable;
  for (int byte = 0; byte < kFirstHighByte; ++byte) {
    if (IsPrintableAscii(static_cast<unsigned char>(byte))) {
      printable += static_cast<char>(byte);
    }
  }
  std::string converted;
  return Convert(converter, printable, converted) && converted == printable;
}

// iconv's (iconv_t)-1 for failure.
bool Opened(iconv_t converter) { return reinterpret_cast<std::intptr_t>(converter) != -1; }

std::optional<Table> MakeTable(const std::string& code_page, const std::string& charset) {
  iconv_t converter = iconv_open(charset.c_str(), code_page.c_str());
  if (!Opened(converter)) {
    (void)std::fprintf(stderr,
                       "make_charset_tables: this machine's iconv knows no %s: a terminal in it "
                       "counts as ASCII\n",
                       charset.c_str());
    return std::nullopt;
  }
  if (!KeepsPrintableAscii(converter)) {
    Fail(charset + " does not keep printable ASCII as it is");
  }
  Table table;
  for (int byte = kFirstHighByte; byte < kFirstHighByte + kHighByteCount; ++byte) {
    std::string text;
    const bool shown = Convert(converter, std::string(1, static_cast<char>(byte)), text) &&
                       !text.empty() && !HasControlByte(text);
    table.texts.push_back(shown ? text : std::string(1, '?'));
    table.width = std::max(table.width, table.texts.back().size());
  }
  iconv_close(converter);
  return table;
}

// The set names of the list: one a line, '#' starts a comment line.
std::vector<std::string> ReadCharsetList(const char* path) {
  std::ifstream list(path);
  if (!list) {
    Fail(std::string("cannot read ") + path);
  }
  std::vector<std::string> names;
  for (std::string line; std::getline(list, line);) {
    line.erase(line.find_last_not_of(" \t\r") + 1);
    if (!line.empty() && line[0] != '#') {
      names.push_back(line);
    }
  }
  return names;
}

// Octal escapes for every byte outside printable ASCII: unlike hex escapes
// they end after three digits, so one literal holds any sequence.
std::string CppLiteral(const std::string& bytes) {
  std::string literal = "\"";
  for (char character : bytes) {
    const auto byte = static_cast<unsigned char>(character);
    if (IsPrintableAscii(byte) && byte != '"' && byte != '\\') {
      literal += character;
    } else {
      literal += '\\';
      literal += static_cast<char>('0' + (byte >> 6));
      literal += static_cast<char>('0' + ((byte >> 3) & 7));
      literal += static_cast<char>('0' + (byte & 7));
    }
  }
  return literal + "\"";
}

// Each text filled up to the table's width with NULs, eight bytes a line.
std::string TableLiteral(const Table& table) {
  std::string literal;
  constexpr int kBytesALine = 8;
  for (int first = 0; first < kHighByteCount; first += kBytesALine) {
    std::string line;
    for (int i = first; i < first + kBytesALine; ++i) {
      std::string text = table.texts[static_cast<std::size_t>(i)];
      text.resize(table.width, '\0');
      line += text;
    }
    literal += "\n     " + CppLiteral(line);
  }
  return literal;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    Fail("usage: make_charset_tables CODE_PAGE CHARSET_LIST OUTPUT_FILE");
  }
  const std::string code_page = std::string("CP") + argv[1];
  // Without the code page itself no set can be made.
  iconv_t code_page_check = iconv_open("UTF-8", code_page.c_str());
  if (!Opened(code_page_check)) {
    Fail("iconv knows no " + code_page);
  }
  iconv_close(code_page_check);
  std::vector<Table> tables;
  std::string charsets;
  std::string table_list;
  std::size_t longest = 1;
  for (const std::string& name : ReadCharsetList(argv[2])) {
    const std::optional<Table> made = MakeTable(code_page, name);
    if (!made) continue;
    const Table& table = *made;
    auto found = std::find(tables.begin(), tables.end(), table);
    if (found == tables.end()) {
      table_list += "    {" + std::to_string(table.width) + "," + TableLiteral(table) + "},  // " +
                    name + "\n";
      longest = std::max(longest, table.width);
      found = tables.insert(tables.end(), table);
    }
    charsets += "    {\"" + name + "\", " + std::to_string(found - tables.begin()) + "},\n";
  }
  if (tables.empty()) {
    Fail(std::string("no character set in ") + argv[2]);
  }
  const std::string output =
      "// Generated by make_charset_tables from " + code_page +
      ": the text of bytes 0x80..0xFF in each terminal character set.\n"
      "constexpr std::size_t kLongestHighByteText = " +
      std::to_string(longest) + ";\nconstexpr HighByteTable kHighByteTables[] = {\n" + table_list +
      "};\nconstexpr TerminalCharset kTerminalCharsets[] = {\n" + charsets + "};\n";

  FILE* file = std::fopen(argv[3], "w");
  if (file == nullptr) {
    std::perror(argv[3]);
    return EXIT_FAILURE;
  }
  const bool written = std::fwrite(output.data(), 1, output.size(), file) == output.size();
  return std::fclose(file) == 0 && written ? EXIT_SUCCESS : EXIT_FAILURE;
}

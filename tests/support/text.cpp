/*
 * Takes text apart byte by byte, finding line ends by search and UTF-8 characters by their lead
 * bytes, without checking that the input is well formed.
 */
#include "tests/support/text.h"

namespace testing_support {

std::vector<std::string> SplitLines(const std::string& text, const std::string& line_end) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find(line_end, start);
    // A line end that closes the text adds no empty last line: "a\n\nb\n" gives "a", "" and "b".
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + line_end.size();
  }
  return lines;
}

std::size_t Utf8SequenceLength(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

std::string Utf8Characters(const std::string& utf8, std::size_t first, std::size_t count) {
  auto is_lead = [](char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; };
  std::size_t begin = 0;
  for (std::size_t seen = 0; begin < utf8.size(); ++begin) {
    // Continuation bytes (10xxxxxx) are not counted. With fewer than `first` + 1 characters,
    // `begin` stops at the size and the result is empty.
    if (is_lead(utf8[begin]) && seen++ == first) break;
  }
  std::size_t end = begin;
  for (std::size_t seen = 0; end < utf8.size(); ++end) {
    if (is_lead(utf8[end]) && seen++ == count) break;
  }
  return utf8.substr(begin, end - begin);
}

}  // namespace testing_support

#pragma once
// Text as the suites take it apart: into lines, and UTF-8 into characters.

#include <cstddef>
#include <string>
#include <vector>

namespace testing_support {

// The lines of `text`, each without its line end ("\r\n" or "\n").
std::vector<std::string> SplitLines(const std::string& text, const std::string& line_end);

// The byte count of the UTF-8 sequence that `lead` opens.
std::size_t Utf8SequenceLength(unsigned char lead);

// `count` characters of UTF-8 text from character `first` on.
std::string Utf8Characters(const std::string& utf8, std::size_t first, std::size_t count);

}  // namespace testing_support

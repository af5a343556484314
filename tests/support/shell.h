#pragma once
// Words for a shell command line.

#include <string>

namespace testing_support {

// `text` as one word of a POSIX shell command line, whatever it holds: in
// single quotes, each quote of its own written as '\''.
inline std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace testing_support

#include "tests/support/error_report_form.h"

#include <cstdio>
#include <regex>

#include "tests/support/child_process.h"
#include "tests/support/shell.h"
#include "tests/support/text.h"

namespace testing_support {

std::optional<ErrorReport> ParseErrorReport(const std::string& bytes) {
  if (bytes.size() < 4 || bytes.compare(bytes.size() - 4, 4, "\r\n\r\n") != 0) return std::nullopt;
  const std::vector<std::string> lines = SplitLines(bytes.substr(0, bytes.size() - 4), "\r\n");
  if (lines.size() < 2) return std::nullopt;

  static const std::regex kFirstLine("Runtime error ([1-9][0-9]*) at \\$([0-9A-F]{8})");
  static const std::regex kAddressLine("  \\$([0-9A-F]{8})");
  std::smatch match;
  if (!std::regex_match(lines[0], match, kFirstLine)) return std::nullopt;
  ErrorReport report;
  report.number = static_cast<unsigned>(std::stoul(match[1]));
  report.code_address = static_cast<std::uint32_t>(std::stoul(match[2], nullptr, 16));
  if (lines[1] != "  $" + std::string(match[2])) return std::nullopt;
  for (std::size_t i = 2; i < lines.size(); ++i) {
    if (!std::regex_match(lines[i], match, kAddressLine)) return std::nullopt;
    report.call_addresses.push_back(static_cast<std::uint32_t>(std::stoul(match[1], nullptr, 16)));
  }
  return report;
}

std::string FunctionAt(const std::string& executable, std::uint32_t address) {
  char hex[16];
  (void)std::snprintf(hex, sizeof hex, "0x%08X", address);
  const std::string output = CommandOutput(std::string(ADDR2LINE) + " -f -C -e " +
                                           ShellQuoted(executable) + " " + hex + " 2>/dev/null");
  return output.substr(0, output.find('\n'));
}

}  // namespace testing_support

/*
 * Turns the text a child left on standard error into numbers, and judges a whole run by them.
 * ParseErrorReport rejects the text at the first line that departs from the form;
 * EndedWithRunTimeError combines its result with the exit status and standard output.
 */
#include "tests/support/error_report_form.h"

#include <regex>

#include "tests/support/text.h"

namespace testing_support {

std::optional<ErrorReport> ParseErrorReport(const std::string& bytes) {
  if (bytes.size() < 4 || bytes.compare(bytes.size() - 4, 4, "\r\n\r\n") != 0) return std::nullopt;
  const std::vector<std::string> lines = SplitLines(bytes.substr(0, bytes.size() - 4), "\r\n");
  if (lines.size() < 2) return std::nullopt;

  static const std::regex kFirstLine("Runtime error ([1-9][0-9]*) at \\$([0-9A-F]{8})");
  // regex_match must cover the whole line, so trailing blanks, lowercase digits or a ninth digit
  // are refused.
  static const std::regex kAddressLine("  \\$([0-9A-F]{8})");
  std::smatch match;
  if (!std::regex_match(lines[0], match, kFirstLine)) return std::nullopt;
  ErrorReport report;
  report.number = static_cast<unsigned>(std::stoul(match[1]));
  report.code_address = static_cast<std::uint32_t>(std::stoul(match[2], nullptr, 16));
  // match refers into lines[0] and is overwritten by the loop below, so the first line's address
  // has to be compared before it.
  if (lines[1] != "  $" + std::string(match[2])) return std::nullopt;
  for (std::size_t i = 2; i < lines.size(); ++i) {
    if (!std::regex_match(lines[i], match, kAddressLine)) return std::nullopt;
    report.call_addresses.push_back(static_cast<std::uint32_t>(std::stoul(match[1], nullptr, 16)));
  }
  return report;
}

testing::AssertionResult EndedWithRunTimeError(const ChildResult& run, unsigned number,
                                               ErrorReport* report) {
  if (!run.exited) return testing::AssertionFailure() << "ended by signal " << run.signal;
  const std::optional<ErrorReport> parsed = ParseErrorReport(run.error);
  // An exit status carries 8 bits, so a number above 255 can't pass.
  if (run.exit_status != static_cast<int>(number) || !run.output.empty() || !parsed ||
      parsed->number != number) {
    return testing::AssertionFailure()
           << "exit status " << run.exit_status << ", standard output \"" << run.output
           << "\", standard error \"" << run.error << "\"; run-time error " << number
           << " expected";
  }
  // Written on success only; after a failure the caller's report keeps its former value.
  if (report != nullptr) *report = *parsed;
  return testing::AssertionSuccess();
}

}  // namespace testing_support

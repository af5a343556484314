// The form of the Windows executables: 32-bit x86 console programs that need
// no library beyond the system's own.

#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/runtime/child_process.h"
#include "tests/windows/wine_pane.h"

namespace wine_testing {
namespace {

TEST(WindowsBuild, IsAStaticConsoleExecutableForIntel386) {
  const std::string headers = testing_support::CommandOutput(
      std::string(CALC_MINGW_OBJDUMP) + " -p '" + WindowsBuildFile("report/calc-report.exe") + "'");
  EXPECT_NE(headers.find("file format pei-i386"), std::string::npos) << headers;
  EXPECT_NE(headers.find("Magic\t\t\t010b\t(PE32)"), std::string::npos);
  EXPECT_NE(headers.find("(Windows CUI)"), std::string::npos);
  // Loaded at its own base: the code addresses of a run-time error report are
  // those of the file.
  EXPECT_NE(headers.find("ImageBase\t\t00400000"), std::string::npos);
  EXPECT_EQ(headers.find("DYNAMIC_BASE"), std::string::npos);

  std::set<std::string> libraries;
  std::istringstream lines(headers);
  for (std::string line; std::getline(lines, line);) {
    const std::string::size_type at = line.find("DLL Name: ");
    if (at != std::string::npos) libraries.insert(line.substr(at + 10));
  }
  EXPECT_EQ(libraries, (std::set<std::string>{"KERNEL32.dll", "msvcrt.dll"}));
}

}  // namespace
}  // namespace wine_testing

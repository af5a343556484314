// The form of the Windows executables: 32-bit x86 console programs that need
// no library beyond the system's own, and of that only what the program uses.

#include <map>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/probe.h"
#include "tests/support/wine_pane.h"

namespace wine_testing {
namespace {

using Names = std::set<std::string>;

std::string Headers(const testing_support::Probe& program) { return program.Objdump("-p"); }

// The functions imported from each library, as objdump lists them: a
// "DLL Name: X" line, then one "<address> <hint> <name>" line per function.
std::map<std::string, Names> Imports(const std::string& headers) {
  std::map<std::string, Names> imports;
  Names* functions = nullptr;
  std::istringstream lines(headers);
  for (std::string line; std::getline(lines, line);) {
    if (const std::string::size_type at = line.find("DLL Name: "); at != std::string::npos) {
      functions = &imports[line.substr(at + 10)];
      continue;
    }
    std::istringstream fields(line);
    std::string address;
    std::string hint;
    std::string name;
    std::string rest;
    if (functions != nullptr && (fields >> address >> hint >> name) && !(fields >> rest) &&
        address.find_first_not_of("0123456789abcdef") == std::string::npos &&
        hint.find_first_not_of("0123456789") == std::string::npos) {
      functions->insert(name);
    } else if (line.empty()) {
      functions = nullptr;
    }
  }
  return imports;
}

Names Union(Names a, const Names& b) {
  a.insert(b.begin(), b.end());
  return a;
}

// What `names` has beyond `allowed`, for the failure message.
std::string Beyond(const Names& names, const Names& allowed) {
  std::string extra;
  for (const std::string& name : names) {
    if (!allowed.contains(name)) extra += name + " ";
  }
  return extra;
}

TEST(WindowsBuild, IsAStaticConsoleExecutableForIntel386) {
  const std::string headers = Headers(testing_support::Probe::Program());
  EXPECT_NE(headers.find("file format pei-i386"), std::string::npos) << headers;
  EXPECT_NE(headers.find("Magic\t\t\t010b\t(PE32)"), std::string::npos);
  EXPECT_NE(headers.find("(Windows CUI)"), std::string::npos);
  // Loaded at its own base: the code addresses of a run-time error report are
  // those of the file.
  EXPECT_NE(headers.find("ImageBase\t\t00400000"), std::string::npos);
  EXPECT_EQ(headers.find("DYNAMIC_BASE"), std::string::npos);

  Names libraries;
  for (const auto& [library, functions] : Imports(headers)) libraries.insert(library);
  EXPECT_EQ(libraries, (Names{"KERNEL32.dll", "msvcrt.dll"}));
}

// From the system, the program takes its platform interfaces and what a
// program that does nothing imports for its C start-up; nothing of threads,
// libraries loaded at run time or the C++ run-time's exception support.
TEST(WindowsBuild, ImportsOnlyItsPlatformInterfacesAndTheCStartUp) {
  const Names kPlatformInterfaces = {
      "GetStdHandle",
      "GetConsoleScreenBufferInfo",
      "FillConsoleOutputAttribute",
      "FillConsoleOutputCharacterA",
      "WriteConsoleOutputCharacterA",
      "WriteConsoleOutputAttribute",
      "ScrollConsoleScreenBufferA",
      "SetConsoleCursorPosition",
      "GetConsoleOutputCP",
      "SetConsoleOutputCP",
      "GetACP",
      "GetConsoleMode",
      "SetConsoleMode",
      "SetConsoleCtrlHandler",
      "WriteFile",
      "ExitProcess",
      "SetUnhandledExceptionFilter",
  };
  // The block copies the compiler may call for the program's own code.
  const Names kMemoryFunctions = {"memcpy", "memmove", "memset"};

  std::map<std::string, Names> program = Imports(Headers(testing_support::Probe::Program()));
  std::map<std::string, Names> start_up = Imports(Headers(testing_support::Probe("do-nothing")));
  ASSERT_FALSE(start_up["KERNEL32.dll"].empty());
  ASSERT_FALSE(program["KERNEL32.dll"].empty());

  const Names kernel = Union(start_up["KERNEL32.dll"], kPlatformInterfaces);
  EXPECT_EQ(Beyond(program["KERNEL32.dll"], kernel), "");
  const Names c_library = Union(start_up["msvcrt.dll"], kMemoryFunctions);
  EXPECT_EQ(Beyond(program["msvcrt.dll"], c_library), "");
}

}  // namespace
}  // namespace wine_testing

#pragma once
// The programs of the build under test that a suite runs as child processes:
// the probes (in the build's tests/probes) and calc-report itself. A suite
// runs one build's programs: this build's own, natively or under a cross
// build's emulator, or the Windows build's under wine; cmake's
// calc_probe_suite compiles the choice into the suite (probe_build.cpp).

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/child_process.h"

namespace testing_support {

// Where the suite's build keeps its programs, what runs them, and the tools
// that read their code.
struct ProbeBuild {
  const char* probe_directory;
  const char* program;  // calc-report
  const char* runner;   // empty: the programs run as they are
  const char* suffix;   // of an executable's file name
  bool windows;         // PE executables, read by the mingw-w64 binutils
  const char* addr2line;
  const char* nm;
  const char* objdump;
};
const ProbeBuild& SuiteBuild();

// The command line that runs `program` with the arguments under `runner`, an
// emulator (empty: the program runs as it is). Every suite puts its emulator
// in front of a program through this.
inline std::vector<std::string> CommandUnder(const std::string& runner, const std::string& program,
                                             const std::vector<std::string>& arguments = {}) {
  std::vector<std::string> command;
  if (!runner.empty()) command.push_back(runner);
  command.push_back(program);
  command.insert(command.end(), arguments.begin(), arguments.end());
  return command;
}

// A call instruction in a function's code, and the return point after it.
struct Call {
  std::uint32_t return_point = 0;
  std::string callee;  // as the disassembly names it, demangled
};

class Probe {
 public:
  // The probe of that name in the suite's build.
  explicit Probe(const std::string& name);
  // calc-report of the suite's build.
  static Probe Program();
  // The probe of that name in another Linux build of the tree, run under
  // `runner` (empty: as it is), for a suite that holds this build's results
  // against that one's. Only Command and Run apply to it.
  static Probe OfBuild(const std::string& build_directory, const std::string& name,
                       std::string runner);

  const std::string& path() const { return path_; }

  // The command line that runs it with the arguments.
  std::vector<std::string> Command(const std::vector<std::string>& arguments = {}) const;

  ChildResult Run(const std::vector<std::string>& arguments = {},
                  ErrorTarget error_target = ErrorTarget::kPipe,
                  const std::optional<std::string>& input = std::nullopt) const;

  // The demangled name of the function that `address` lies in.
  std::string FunctionAt(std::uint32_t address) const;

  // The calls in the code of the function whose demangled name starts with
  // `function`, in the order of their addresses.
  std::vector<Call> CallsIn(const std::string& function) const;

  // What the build's objdump prints for the program with `options` (words of
  // a shell command line).
  std::string Objdump(const std::string& options) const;

 private:
  struct Path {};
  Probe(Path, std::string path, std::string runner = SuiteBuild().runner)
      : path_(std::move(path)), runner_(std::move(runner)) {}

  std::string path_;
  std::string runner_;  // empty: the program runs as it is
};

}  // namespace testing_support

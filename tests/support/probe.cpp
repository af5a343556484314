/*
 * Builds the command lines for a build's programs, runs them through RunChild, and answers
 * questions about their machine code by parsing the text of nm, addr2line and objdump. The tools
 * and paths come from SuiteBuild, and a Probe holds just its path and runner. The runner applies
 * to running the program; the tools read the executable file directly.
 */
#include "tests/support/probe.h"

#include <cstdio>
#include <sstream>

#include "tests/support/shell.h"

namespace testing_support {
namespace {

std::string Hex(std::uint32_t address) {
  char hex[16];
  (void)std::snprintf(hex, sizeof hex, "0x%08X", address);
  return hex;
}

// The nearest defined code symbol at or below the address, from nm's list
// in address order (a PE executable has no line table for addr2line).
std::string NearestCodeSymbol(const std::string& executable, std::uint32_t address) {
  std::istringstream symbols(CommandOutput(std::string(SuiteBuild().nm) + " -C -n --defined-only " +
                                           ShellQuoted(executable)));
  std::string best;
  for (std::string line; std::getline(symbols, line);) {
    std::istringstream fields(line);
    std::string value;
    std::string type;
    if (!(fields >> value >> type) || (type != "T" && type != "t")) continue;
    // The ascending order allows stopping here: with symbols at 0x1000 and 0x1040, address 0x1020
    // stops at the second and returns the first. An address below the first code symbol gives "".
    if (std::stoul(value, nullptr, 16) > address) break;
    // The rest of the line is taken whole because a demangled name may contain blanks, as in
    // "Foo(int, char)".
    std::getline(fields >> std::ws, best);
  }
  return best;
}

}  // namespace

Probe::Probe(const std::string& name)
    : Probe(Path{}, std::string(SuiteBuild().probe_directory) + "/" + name + SuiteBuild().suffix) {}

Probe Probe::Program() { return Probe(Path{}, SuiteBuild().program); }

Probe Probe::OfBuild(const std::string& build_directory, const std::string& name,
                     std::string runner) {
  return Probe(Path{}, build_directory + "/tests/probes/" + name, std::move(runner));
}

std::vector<std::string> Probe::Command(const std::vector<std::string>& arguments) const {
  return CommandUnder(runner_, path_, arguments);
}

ChildResult Probe::Run(const std::vector<std::string>& arguments, ErrorTarget error_target,
                       const std::optional<std::string>& input) const {
  return RunChild(Command(arguments), error_target, input);
}

std::string Probe::FunctionAt(std::uint32_t address) const {
  if (SuiteBuild().windows) return NearestCodeSymbol(path_, address);
  const std::string output =
      CommandOutput(std::string(SuiteBuild().addr2line) + " -f -C -e " + ShellQuoted(path_) + " " +
                    Hex(address) + " 2>/dev/null");
  // With -f addr2line prints the function's name on the first line and the source position after
  // it.
  return output.substr(0, output.find('\n'));
}

std::vector<Call> Probe::CallsIn(const std::string& function) const {
  // objdump -d lists a function as "<address> <name>:", then one line per
  // instruction, "  <address>:\t<instruction>", up to an empty line.
  std::istringstream lines(Objdump("-d -C --no-show-raw-insn"));
  std::vector<Call> calls;
  bool inside = false;
  // Points into calls, where a push_back may move the elements; the next instruction fills it in
  // and clears it before another call is pushed.
  Call* open_call = nullptr;  // a call whose return point is the next address
  for (std::string line; std::getline(lines, line);) {
    if (!inside) {
      const std::string::size_type name = line.find(" <");
      // A prefix match: "Foo" finds "00401000 <Foo(int)>:", but would also accept "<Foobar()>:",
      // and the first function that matches is the one listed.
      inside = name != std::string::npos && line.ends_with(">:") &&
               line.compare(name + 2, function.size(), function) == 0;
      continue;
    }
    if (line.empty()) break;
    std::istringstream fields(line);
    std::string address;
    std::string mnemonic;
    if (!(fields >> address >> mnemonic) || !address.ends_with(":")) continue;
    const auto at = static_cast<std::uint32_t>(std::stoul(address, nullptr, 16));
    // This precedes the test for a call so that of two adjacent calls the second's address becomes
    // the first's return point.
    if (open_call != nullptr) {
      open_call->return_point = at;
      open_call = nullptr;
    }
    if (mnemonic.starts_with("call")) {
      const std::string::size_type callee = line.find('<');
      // From the first '<' to the last '>', so "<Max<int>(int)>" gives "Max<int>(int)". A call
      // without a symbol, such as one through a register, gets an empty callee.
      calls.push_back({0, callee == std::string::npos
                              ? std::string()
                              : line.substr(callee + 1, line.rfind('>') - callee - 1)});
      // If the function's listing ends with this call, return_point stays 0.
      open_call = &calls.back();
    }
  }
  return calls;
}

std::string Probe::Objdump(const std::string& options) const {
  // The options go to the shell unquoted so that they split into words; the path is quoted to stay
  // one word.
  return CommandOutput(std::string(SuiteBuild().objdump) + " " + options + " " +
                       ShellQuoted(path_));
}

}  // namespace testing_support

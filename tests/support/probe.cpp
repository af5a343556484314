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
  std::istringstream symbols(CommandOutput(std::string(SuiteBuild().nm) +
                                           " -C -n --defined-only " + ShellQuoted(executable)));
  std::string best;
  for (std::string line; std::getline(symbols, line);) {
    std::istringstream fields(line);
    std::string value;
    std::string type;
    if (!(fields >> value >> type) || (type != "T" && type != "t")) continue;
    if (std::stoul(value, nullptr, 16) > address) break;
    std::getline(fields >> std::ws, best);
  }
  return best;
}

}  // namespace

Probe::Probe(const std::string& name)
    : path_(std::string(SuiteBuild().probe_directory) + "/" + name + SuiteBuild().suffix) {}

Probe Probe::Program() { return Probe(Path{}, SuiteBuild().program); }

std::vector<std::string> Probe::Command(const std::vector<std::string>& arguments) const {
  std::vector<std::string> command;
  if (const std::string runner = SuiteBuild().runner; !runner.empty()) command.push_back(runner);
  command.push_back(path_);
  command.insert(command.end(), arguments.begin(), arguments.end());
  return command;
}

ChildResult Probe::Run(const std::vector<std::string>& arguments, ErrorTarget error_target,
                       const std::optional<std::string>& input) const {
  return RunChild(Command(arguments), error_target, input);
}

std::string Probe::FunctionAt(std::uint32_t address) const {
  if (SuiteBuild().windows) return NearestCodeSymbol(path_, address);
  const std::string output = CommandOutput(std::string(SuiteBuild().addr2line) + " -f -C -e " +
                                           ShellQuoted(path_) + " " + Hex(address) + " 2>/dev/null");
  return output.substr(0, output.find('\n'));
}

}  // namespace testing_support

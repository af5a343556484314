// Stands in for libFuzzer's main where the fuzzer is not built: runs the
// target once on every file named, or found in a directory named, on the
// command line. Options (arguments starting with '-') are ignored, so the
// command line of a libFuzzer run with -runs=0 works here too.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

void RunOn(const std::filesystem::path& file) {
  const std::string bytes = testing_support::ReadFile(file);
  (void)std::fprintf(stderr, "%s\n", file.c_str());
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
  int inputs = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument.starts_with("-")) continue;
    if (std::filesystem::is_directory(argument)) {
      for (const auto& entry : std::filesystem::recursive_directory_iterator(argument)) {
        if (entry.is_regular_file()) {
          RunOn(entry.path());
          ++inputs;
        }
      }
    } else {
      RunOn(argument);
      ++inputs;
    }
  }
  (void)std::fprintf(stderr, "%d inputs\n", inputs);
  return inputs > 0 ? 0 : 1;
}

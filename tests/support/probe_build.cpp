// The build whose programs a probe suite runs, compiled into each suite with
// that build's definitions (cmake's calc_probe_suite).

#include "tests/support/probe.h"

namespace testing_support {

const ProbeBuild& SuiteBuild() {
  static constexpr ProbeBuild kBuild{.probe_directory = PROBE_DIRECTORY,
                                     .program = PROBE_PROGRAM,
                                     .runner = PROBE_RUNNER,
                                     .suffix = PROBE_SUFFIX,
                                     .windows = PROBE_WINDOWS,
                                     .addr2line = PROBE_ADDR2LINE,
                                     .nm = PROBE_NM,
                                     .objdump = PROBE_OBJDUMP};
  return kBuild;
}

}  // namespace testing_support

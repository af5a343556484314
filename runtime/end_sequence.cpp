#include "runtime/end_sequence.h"

#include <array>
#include <cstddef>

#include "runtime/platform.h"
#include "runtime/run_time_error_report.h"

namespace runtime {
namespace {

// The few parts that register steps are fixed in the program.
constexpr std::size_t kMaxSteps = 8;

struct Steps {
  std::array<EndStep, kMaxSteps> steps{};
  std::size_t count = 0;

  void Add(EndStep step) {
    if (count == kMaxSteps) __builtin_trap();  // a part registered more than the program has
    steps[count++] = step;
  }
};

constinit Steps flushes;
constinit Steps finalisers;
constinit std::size_t flushes_run = 0;

constinit RunTimeError pending_error{};
constinit bool report_pending = false;
constinit int exit_status = 0;

// Each step is taken off before it runs: a run-time error raised by a step
// starts the sequence again, which goes on with the steps still left.
[[noreturn]] void RunEndSequence() {
  if (report_pending) {
    report_pending = false;
    WriteRunTimeErrorReport(pending_error);
  }
  while (flushes_run < flushes.count) flushes.steps[flushes_run++]();
  while (finalisers.count > 0) finalisers.steps[--finalisers.count]();
  platform::EndProcess(exit_status);
}

}  // namespace

void RegisterFlush(EndStep flush) { flushes.Add(flush); }

void RegisterFinaliser(EndStep finalise) { finalisers.Add(finalise); }

void EndRun() { RunEndSequence(); }

void EndRunAfterError(const RunTimeError& error) {
  pending_error = error;
  report_pending = true;
  exit_status = error.number;
  RunEndSequence();
}

}  // namespace runtime

// Starts the console facility as calc-report does, makes sure the terminal's
// signal keys are off, then ends the run the way its argument names: normal,
// fault (a division by zero, a run-time error), segfault (a store through a
// wild pointer, no run-time error), sigterm or sighup.
// Exits with status 3 when ISIG is still on after start-up.

#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstring>

#include "console/console.h"
#include "runtime/start_up.h"

namespace {

const char* mode = "normal";
volatile double zero = 0.0;
volatile double quotient;
// Unmapped, and not null: the sanitizers would report a null store themselves.
volatile std::uintptr_t nowhere = 16;

void Body() {
  console::StartUp();
  struct termios input_mode {};
  if (tcgetattr(STDIN_FILENO, &input_mode) != 0 || (input_mode.c_lflag & ISIG) != 0) {
    _exit(3);
  }
  if (std::strcmp(mode, "fault") == 0) {
    quotient = 1.0 / zero;
  } else if (std::strcmp(mode, "segfault") == 0) {
    *reinterpret_cast<volatile int*>(nowhere) = 1;  // NOLINT(performance-no-int-to-ptr)
  } else if (std::strcmp(mode, "sigterm") == 0) {
    (void)std::raise(SIGTERM);
  } else if (std::strcmp(mode, "sighup") == 0) {
    (void)std::raise(SIGHUP);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    mode = argv[1];
  }
  runtime::RunProgram(Body);
}

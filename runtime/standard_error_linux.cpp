#include <unistd.h>

#include "runtime/platform.h"
#include "runtime/write_all_linux.h"

namespace runtime::platform {

// A pipe without a reader fails the write instead of ending the run (the
// signal table ignores SIGPIPE): the exit status stays the run-time error's.
void WriteStandardError(const char* bytes, std::size_t length) {
  // Only a run-time error report writes here: a terminal's own description
  // is made then, not for every run.
  static bool description_given = false;
  if (!description_given) {
    description_given = true;
    if (isatty(STDERR_FILENO) != 0) GiveTerminalADescriptionOfItsOwn(STDERR_FILENO);
  }
  (void)WriteAll(STDERR_FILENO, bytes, length);
}

}  // namespace runtime::platform

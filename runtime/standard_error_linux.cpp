#include <unistd.h>

#include "runtime/platform.h"
#include "runtime/write_all_linux.h"

namespace runtime::platform {

// A pipe without a reader fails the write instead of ending the run (the
// signal table ignores SIGPIPE): the exit status stays the run-time error's.
void WriteStandardError(const char* bytes, std::size_t length) {
  (void)WriteAll(STDERR_FILENO, bytes, length);
}

}  // namespace runtime::platform

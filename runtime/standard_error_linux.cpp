#include <errno.h>
#include <signal.h>
#include <unistd.h>

#include "runtime/platform.h"

namespace runtime::platform {

void WriteStandardError(const char* bytes, std::size_t length) {
  // A pipe whose reader is gone must not end the run with SIGPIPE: the exit
  // status stays the run-time error's. The run ends after the report, so the
  // setting is not undone.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  (void)sigaction(SIGPIPE, &ignore, nullptr);
  while (length > 0) {
    const ssize_t written = write(STDERR_FILENO, bytes, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
}

}  // namespace runtime::platform

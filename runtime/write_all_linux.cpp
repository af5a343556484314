#include "runtime/write_all_linux.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace runtime {
namespace {

// Sleeps until `fd` can take more bytes, or reports that it never will. A
// descriptor in error or hung up is given back too: the next write says why.
bool WaitUntilWritable(int fd) {
  struct pollfd writable = {.fd = fd, .events = POLLOUT, .revents = 0};
  for (;;) {
    if (poll(&writable, 1, -1) >= 0) return true;
    if (errno != EINTR) return false;
  }
}

}  // namespace

bool WriteAll(int fd, const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t written = write(fd, bytes, length);
    if (written > 0) {
      bytes += written;
      length -= static_cast<std::size_t>(written);
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && errno == EAGAIN) {  // EWOULDBLOCK on Linux too
      if (!WaitUntilWritable(fd)) return false;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace runtime

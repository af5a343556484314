#include "runtime/write_all_linux.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "runtime/signals_linux.h"

namespace runtime {
namespace {

// The loop of both writers: `continued()` is asked after every write(2) or
// poll(2) that leaves bytes to go. An interrupted call is made again; a
// descriptor in error or hung up is given back by poll too: the next write
// says why.
template <typename Continued>
WriteEnd WriteEvery(int fd, const char* bytes, std::size_t length, Continued continued) {
  while (length > 0) {
    const ssize_t written = write(fd, bytes, length);
    if (written > 0) {
      bytes += written;
      length -= static_cast<std::size_t>(written);
    } else if (written < 0 && errno == EAGAIN) {  // EWOULDBLOCK on Linux too
      struct pollfd writable = {.fd = fd, .events = POLLOUT, .revents = 0};
      if (poll(&writable, 1, -1) < 0 && errno != EINTR) return WriteEnd::kFailed;
    } else if (written == 0 || errno != EINTR) {
      return WriteEnd::kFailed;
    }
    if (length > 0 && continued()) return WriteEnd::kContinued;
  }
  return WriteEnd::kComplete;
}

}  // namespace

bool WriteAll(int fd, const char* bytes, std::size_t length) {
  return WriteEvery(fd, bytes, length, [] { return false; }) == WriteEnd::kComplete;
}

WriteEnd WriteAllUnlessContinued(int fd, const char* bytes, std::size_t length,
                                 int times_continued) {
  return WriteEvery(fd, bytes, length,
                    [times_continued] { return TimesContinued() != times_continued; });
}

}  // namespace runtime

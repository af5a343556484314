#include "runtime/write_all_linux.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "runtime/signals_linux.h"

namespace runtime {
namespace {

// The loop of both writers: `continued()` is asked after every write that
// leaves bytes to go. Each write waits first (WaitThenWrite), so that a stop
// pending acts before it. An interrupted call is made again; a descriptor in
// error or hung up ends the wait too: the write says why.
template <typename Continued>
WriteEnd WriteEvery(int fd, const char* bytes, std::size_t length, Continued continued) {
  while (length > 0) {
    const ssize_t written = WaitThenWrite(fd, bytes, length);
    if (written > 0) {
      bytes += written;
      length -= static_cast<std::size_t>(written);
    } else if (written == 0 || (errno != EINTR && errno != EAGAIN)) {  // EWOULDBLOCK too
      return WriteEnd::kFailed;
    }
    if (length > 0 && continued()) return WriteEnd::kContinued;
  }
  return WriteEnd::kComplete;
}

}  // namespace

void GiveTerminalADescriptionOfItsOwn(int fd) {
  int pseudo_terminal_number = 0;
  if (ioctl(fd, TIOCGPTN, &pseudo_terminal_number) == 0) return;
  const int flags = fcntl(fd, F_GETFL);
  char path[] = "/proc/self/fd/?";
  path[sizeof path - 2] = static_cast<char>('0' + fd);
  const int own = open(path, (flags & O_ACCMODE) | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (own < 0) return;
  (void)dup2(own, fd);
  (void)close(own);
}

bool WriteAll(int fd, const char* bytes, std::size_t length) {
  return WriteEvery(fd, bytes, length, [] { return false; }) == WriteEnd::kComplete;
}

WriteEnd WriteAllUnlessContinued(int fd, const char* bytes, std::size_t length,
                                 int times_continued) {
  return WriteEvery(fd, bytes, length,
                    [times_continued] { return TimesContinued() != times_continued; });
}

}  // namespace runtime

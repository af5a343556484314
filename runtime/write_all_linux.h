#pragma once
// Writes that finish, for the terminal's screen updates and the run-time error
// report alike: a descriptor that takes part of the bytes, is interrupted by a
// signal, or is non-blocking and full for the moment (a terminal whose output
// is stopped) gets the rest once it can take it. The descriptor's flags are
// left as they are.

#include <cstddef>

namespace runtime {

// Writes every byte of [bytes, bytes + length) to `fd`, waiting with poll(2)
// where a non-blocking descriptor would block. False when an error that no
// retry mends (EIO after a hang-up, EBADF, ENOSPC, EPIPE) ended the writing
// first. Async-signal-safe.
bool WriteAll(int fd, const char* bytes, std::size_t length);

// How a write that minds continues ended.
enum class WriteEnd : unsigned char { kComplete, kFailed, kContinued };

// As WriteAll, but gives up, with kContinued, as soon as a write(2) or poll(2)
// comes back with bytes still to go and the process continued more often than
// `times_continued` (TimesContinued) says: whoever had the terminal while the
// process was stopped may have moved its cursor, so the rest of the bytes may
// no longer belong where the terminal would put them.
WriteEnd WriteAllUnlessContinued(int fd, const char* bytes, std::size_t length,
                                 int times_continued);

}  // namespace runtime

#pragma once
// Writes that finish, for the terminal's screen updates and the run-time error
// report alike: a descriptor that takes part of the bytes, is interrupted by a
// signal, or is full for the moment (a terminal whose output is stopped) gets
// the rest once it can take it. While a writer waits, a stop of the process
// can act (LetHeldStopThrough). The flags of a file description that the
// program shares with its parent are left as they are.

#include <cstddef>

namespace runtime {

// Gives `fd`, a terminal (unless a pseudo-terminal's master side), a
// non-blocking file description of its own on the same terminal, so that no
// write to it sleeps in write(2) where a stop could not act: the writers wait
// in poll(2). The description found, which the shell may share, keeps its
// flags. Where the terminal cannot be opened again (another user's, no
// /proc), `fd` stays as it is: the writers still wait in poll before each
// write, and write(2) sleeps only where the terminal stops taking output in
// the moment between the two. For the standard streams, before their first
// write.
void GiveTerminalADescriptionOfItsOwn(int fd);

// Writes every byte of [bytes, bytes + length) to `fd`, waiting with poll(2)
// until it can take them. False when an error that no retry mends (EIO after
// a hang-up, EBADF, ENOSPC, EPIPE) ended the writing first.
// Async-signal-safe.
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

#pragma once
// The input mode of standard input's terminal: Ctrl+C, Ctrl+\ and Ctrl+Z reach
// the input as keys during the run, and the terminal gets its mode back on
// every way out of the process.

namespace console {

// Clears ISIG on standard input's terminal when this process is in its
// foreground process group (a background job leaves it alone and so is never
// stopped by SIGTTOU), and has SIGTERM and SIGHUP restore the mode before
// their default action ends the process.
void ClearSignalKeys();

// Puts back the mode ClearSignalKeys found. Async-signal-safe.
void RestoreInputMode();

}  // namespace console

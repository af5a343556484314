#pragma once
// The modes of standard input's terminal during the run: Ctrl+C, Ctrl+\ and
// Ctrl+Z reach the input as keys, and what is typed is not echoed but stays
// queued for whatever reads the terminal next. Every way out of the process
// in the terminal's foreground puts the modes back, and so does every stop
// that the program can catch.

namespace console {

// Saves the terminal's modes and turns the signal keys and the echo off, once
// in a run and only when this process is in the terminal's foreground
// process group: a background job leaves the modes alone. From then on the
// signal table puts the modes back before a signal ends or stops the process,
// and changes them again when it is continued in the foreground.
void EnterRunInputMode();

// Puts back the modes EnterRunInputMode found, where its change is still in
// force and the process is in the terminal's foreground process group, for
// good: a job that ends in the background leaves the modes to the group that
// owns the terminal. Neither stops a background job nor discards typed keys.
void RestoreInputMode();

}  // namespace console

#include "console/input_mode_linux.h"

#include <termios.h>
#include <unistd.h>

#include <csignal>

#include "runtime/signals_linux.h"

namespace console {
namespace {

enum class ModeState : std::sig_atomic_t {
  kUntouched,  // nothing saved, nothing changed
  kChanged,    // the run's modes are in force
  kPutBack,    // put back for a stop; changed again on a foreground continue
  kFinished,   // put back for good
};

// Saved once, before the first change: a later change never saves the run's
// own modes as the ones to restore.
struct termios found_modes;
struct termios run_modes;
volatile ModeState mode_state = ModeState::kUntouched;

// TCSANOW: a terminal whose output is stopped does not hold the change back,
// and the typed keys stay queued (TCSAFLUSH would discard them).
void SetModes(const struct termios& modes) { (void)tcsetattr(STDIN_FILENO, TCSANOW, &modes); }

bool InForeground() { return tcgetpgrp(STDIN_FILENO) == getpgrp(); }

// Only the terminal's foreground process group may have its modes put back:
// after a stop that nothing could catch (SIGSTOP) the job may go on in the
// background (bg), and the shell has set its own modes since.
bool MayPutBack() { return mode_state == ModeState::kChanged && InForeground(); }

// The signal table's actions; they run with every signal held.
void PutBackForSignal() {
  if (MayPutBack()) {
    SetModes(found_modes);
    mode_state = ModeState::kPutBack;
  }
}

// Also after a stop that nothing could catch (SIGSTOP): the shell may have set
// its own modes since.
void ChangeAgainInForeground() {
  if ((mode_state == ModeState::kPutBack || mode_state == ModeState::kChanged) && InForeground()) {
    SetModes(run_modes);
    mode_state = ModeState::kChanged;
  }
}

}  // namespace

void EnterRunInputMode() {
  const runtime::AllSignalsHeld held;
  if (mode_state != ModeState::kUntouched || !InForeground() ||
      tcgetattr(STDIN_FILENO, &found_modes) != 0) {
    return;
  }
  run_modes = found_modes;
  // ECHONL too: a typed line end is echoed by it even with ECHO off.
  run_modes.c_lflag &= ~static_cast<tcflag_t>(ISIG | ECHO | ECHONL);
  runtime::SetTerminalModeActions(
      {.restore = PutBackForSignal, .reapply = ChangeAgainInForeground});
  mode_state = ModeState::kChanged;
  SetModes(run_modes);
}

void RestoreInputMode() {
  const runtime::AllSignalsHeld held;
  if (MayPutBack()) {
    SetModes(found_modes);
  }
  mode_state = ModeState::kFinished;
}

}  // namespace console

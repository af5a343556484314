#include "console/input_mode_linux.h"

#include <termios.h>
#include <unistd.h>

#include <csignal>

namespace console {
namespace {

struct termios saved_mode;
volatile std::sig_atomic_t mode_changed = 0;

void RestoreAndDie(int signal_number) {
  RestoreInputMode();
  // SA_RESETHAND has put the default action back and SA_NODEFER lets it act
  // at once.
  (void)std::raise(signal_number);
}

// Leaves a signal the parent ignores (nohup) ignored.
void RestoreOn(int signal_number) {
  struct sigaction current {};
  if (sigaction(signal_number, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) {
    return;
  }
  struct sigaction action {};
  action.sa_handler = RestoreAndDie;
  action.sa_flags = static_cast<int>(SA_RESETHAND | SA_NODEFER);
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
}

}  // namespace

void ClearSignalKeys() {
  if (tcgetpgrp(STDIN_FILENO) != getpgrp() || tcgetattr(STDIN_FILENO, &saved_mode) != 0) {
    return;
  }
  struct termios mode = saved_mode;
  mode.c_lflag &= ~static_cast<tcflag_t>(ISIG);
  RestoreOn(SIGTERM);
  RestoreOn(SIGHUP);
  mode_changed = 1;
  tcsetattr(STDIN_FILENO, TCSANOW, &mode);
}

void RestoreInputMode() {
  if (mode_changed != 0) {
    tcsetattr(STDIN_FILENO, TCSANOW, &saved_mode);
  }
}

}  // namespace console

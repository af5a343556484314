#pragma once
// How long the suites wait, and the one loop they wait in.

#include <chrono>
#include <thread>

namespace testing_support {

using WaitClock = std::chrono::steady_clock;

// What a suite allows for something that comes at once on an idle machine: a
// program's run, a file a shell script leaves, a child's next stop. Generous,
// because the suites share the machine with loaded builds and may run under
// an emulator.
inline constexpr std::chrono::seconds kDeadline{60};
// A program under wine: its first run in a prefix starts wine's services.
inline constexpr std::chrono::seconds kWineDeadline{90};
// A picture that has to stop changing after its program's end.
inline constexpr std::chrono::seconds kSettleDeadline{10};

// The pause between two looks at something that takes its time.
inline constexpr std::chrono::milliseconds kPollPause{1};

// Asks `holds` until it holds or `deadline` has passed, pausing `pause`
// between two asks; whether it held. A `holds` that itself waits (a poll on a
// descriptor) takes a pause of 0.
template <typename Holds>
bool WaitUntil(Holds holds, WaitClock::time_point deadline,
               std::chrono::microseconds pause = kPollPause) {
  while (!holds()) {
    if (WaitClock::now() >= deadline) return false;
    if (pause.count() != 0) std::this_thread::sleep_for(pause);
  }
  return true;
}

template <typename Holds>
bool WaitUntil(Holds holds, std::chrono::milliseconds within = kDeadline,
               std::chrono::microseconds pause = kPollPause) {
  return WaitUntil(holds, WaitClock::now() + within, pause);
}

}  // namespace testing_support

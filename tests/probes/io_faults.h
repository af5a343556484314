#pragma once
// The writes that the I/O check reports: on the standard output stream when
// it is not open and when it is open for input only. The stream's own suite
// puts a stream in each state, and the run-time error probe's mode of each
// name does so to the program's stream before a write and its check, for
// every suite that runs that probe, the Windows build's under wine included.

#include <array>
#include <ostream>

namespace probes {

struct IoFault {
  const char* name;
  const char* mode;  // run-time-error-probe's argument
  bool open_for_input;
  unsigned number;
};

inline void PrintTo(const IoFault& c, std::ostream* os) { *os << c.mode; }

inline constexpr std::array kIoFaults = {
    IoFault{"NotOpen", "not-open", false, 103},
    IoFault{"OpenForInput", "open-for-input", true, 105},
};

// Puts `stream` (a report::OutputStream) in the fault's state.
template <typename Stream>
void PutInFaultState(const IoFault& fault, Stream& stream) {
  if (fault.open_for_input) {
    stream.OpenForInput();
  } else {
    stream.Close();
  }
}

}  // namespace probes

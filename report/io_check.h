#pragma once

namespace report {

// Raises a pending I/O error code as a run-time error at the caller's return
// point; does nothing when none is pending.
void IoCheck();

}  // namespace report

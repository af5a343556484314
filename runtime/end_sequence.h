#pragma once
// The one end sequence of every run: the pending run-time error report, every
// output stream flushed (standard output first), the started parts finalised
// in reverse order, then the process exit.

namespace runtime {

using EndStep = void (*)();

// Output streams register their flush in the order they are opened.
void RegisterFlush(EndStep flush);
// Parts of the runtime register their finaliser as they start.
void RegisterFinaliser(EndStep finalise);

// The normal end of the run: exit status 0.
[[noreturn]] void EndRun();

}  // namespace runtime

#include "runtime/end_sequence.h"

#include <cstdlib>

namespace runtime {

void RegisterFlush(EndStep) {}      // placeholder
void RegisterFinaliser(EndStep) {}  // placeholder
void EndRun() { std::exit(0); }     // placeholder

}  // namespace runtime
